/*
 * Puts launch options, observers and the host log back to their defaults, then resets the engine.
 */
#include "GameGlobals.h"

#include "HostBridge.h"
#include "LaunchOptions.h"
#include "PlayGameLayer.h"
#include "engine/EngineGlobals.h"

void resetGameGlobals() {
    launchOptions() = LaunchOptions();
    PlayGameLayer::setClearingPassObserver(nullptr);
    setHostObserver(nullptr);
    setHostLogFile("");
    engine::resetEngineGlobals();
}
