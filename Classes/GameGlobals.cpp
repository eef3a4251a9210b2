/*
 * Returns process-wide state to its defaults through its owners' own access functions, so that an
 * open host log is closed as well as forgotten.
 */
#include "GameGlobals.h"

#include "HostBridge.h"
#include "LaunchOptions.h"
#include "LevelData.h"
#include "PlayGameLayer.h"
#include "ScreenRouter.h"
#include "engine/EngineGlobals.h"

void resetGameGlobals() {
    launchOptions() = LaunchOptions();
    router::setRunningLevel(LevelRef());
    setGivenLevelText("");
    PlayGameLayer::setClearingPassObserver(nullptr);
    setHostObserver(nullptr);
    setHostLogFile("");
    engine::resetEngineGlobals();
}
