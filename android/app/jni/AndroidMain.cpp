// The app's main function. SDL's activity loads libgame.so and runs this (as SDL_main,
// which SDL_main.h makes of it) on a thread of its own once the drawing surface exists.
// It starts the game through the launch every platform shares (launchGame), without a
// command line: a window that fills the screen, the assets from the APK (no search folder:
// names go to the asset source as they are, and SDL reads them from the APK's assets), the
// stored settings in the app's own storage (SDL_GetPrefPath), and the host bridge to the
// Java side.
#include <SDL.h>
#include <SDL_main.h>
#include <jni.h>

#include <memory>

#include "GameStartup.h"
#include "HostBridgeJni.h"
#include "engine/FileUtils.h"
#include "engine/SdlAssetSource.h"
#include "engine/SdlPlatform.h"

// The activity's safe area (the system bars and the display cutout, in the window's pixels),
// from its UI thread whenever the insets change; the game's thread lays the screens out
// inside it at its next frame.
extern "C" JNIEXPORT void JNICALL Java_org_candygame_GameActivity_nativeSafeAreaChanged(JNIEnv*, jclass, jint top,
                                                                                       jint right, jint bottom,
                                                                                       jint left) {
    engine::SdlPlatform::postWindowSafeArea(
        engine::Insets(float(top), float(right), float(bottom), float(left)));
}

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    engine::SdlPlatform* platform = engine::SdlPlatform::create();
    engine::PlatformOptions options;   // 0 x 0: the screen's own size
    // The app's own storage, under the names every earlier build kept its saves with.
    if (char* pref = SDL_GetPrefPath("CandyStudio", "CandyGame")) {
        options.dataDir = pref;
        SDL_free(pref);
    }
    if (platform == nullptr || !platform->init(options)) return 1;
    engine::FileUtils::getInstance()->setSearchPaths({});
    engine::FileUtils::getInstance()->setAssetSource(std::make_shared<engine::SdlAssetSource>());

#ifdef __ANDROID__
    // This thread came from Java (SDL's activity), so class lookups see the app's classes.
    JavaVM* vm = nullptr;
    if (auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv())) {
        if (env->GetJavaVM(&vm) != JNI_OK) vm = nullptr;
    }
    connectHostBridgeToJava(vm);
#endif

    // The same launch as the desktop's and the page's: real time, the menus first.
    launchGame(GameLaunch());
    const int code = platform->runLoop();
    disconnectHostBridgeFromJava();
    platform->shutdown();
    return code;
}
