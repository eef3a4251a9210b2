/*
 * Returns the engine's shared objects to a fresh state; the director goes first, so scenes are
 * torn down while sound, settings and asset paths are still in place.
 */
#include "engine/EngineGlobals.h"

#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace engine {

void resetEngineGlobals() {
    Director::reset();
    AudioEngine::destroyInstance();
    UserDefault::destroyInstance();
    UserDefault::setFileLayer(nullptr);
    UserDefault::setFilePath("");
    FileUtils::getInstance()->setAssetSource(nullptr);
    FileUtils::getInstance()->setSearchPaths({});
    FileUtils::getInstance()->setWritablePath("");
    Clock::unfix();
}

}  // namespace engine
