#include "WebStorage.h"

#include <emscripten.h>

#include "engine/UserDefault.h"

namespace {

// clang-format off
EM_JS(void, jsSyncStorage, (), {
    if (Module.gameStore) Module.gameStore.publish();
});
EM_JS(void, jsHostMessage, (const char* json), {
    var line = UTF8ToString(json);
    var hear = typeof window !== "undefined" && window.gameHostMessage;
    if (typeof hear === "function") hear(line); else console.log(line);
});
EM_JS(void, jsStartFailed, (const char* message), {
    if (Module.gamePage) Module.gamePage.fail(UTF8ToString(message));
});
EM_JS(void, jsReady, (int automation), {
    if (Module.gamePage) Module.gamePage.ready(automation !== 0);
});
EM_JS(void, jsRecordTick, (double ms), {
    if (Module.gamePage) Module.gamePage.recordTick(ms);
});
EM_JS(void, jsRecordFrame, (double drawMs, double callbackMs, double at), {
    if (Module.gamePage) Module.gamePage.recordFrame(drawMs, callbackMs, at);
});
// clang-format on

// The store's folder flush is the moment a write is complete on disk; in the page the
// disk is memory, and IndexedDB is brought up to date from it right then.
class IndexedDbFileLayer : public engine::FileLayer {
public:
    int fsyncFolder(const std::string& folder) override {
        int rc = engine::FileLayer::fsyncFolder(folder);
        jsSyncStorage();
        return rc;
    }
};

}  // namespace

void webInstallStorage(const std::string&) {
    static IndexedDbFileLayer layer;
    engine::UserDefault::setFileLayer(&layer);
    // Every tab of the site shares one copy in IndexedDB: what this tab changed is kept
    // until it is there, to be applied again on what another tab put there meanwhile.
    engine::UserDefault::keepUnpublished(true);
}

// Called by WebStorage.js under the browser's lock of the site's store, once it has put
// the shared copy from IndexedDB in the settings file's place: this tab's unpublished
// changes applied on it, and how many they are.
// -1 when the merged state could not be written.
extern "C" EMSCRIPTEN_KEEPALIVE int web_store_rebase() {
    size_t count = 0;
    return engine::UserDefault::getInstance()->rebaseOnFile(count) ? int(count) : -1;
}
// The settings file, with that many changes, is in IndexedDB now.
extern "C" EMSCRIPTEN_KEEPALIVE void web_store_published(int count) {
    engine::UserDefault::getInstance()->forgetPublished(size_t(count < 0 ? 0 : count));
}
extern "C" EMSCRIPTEN_KEEPALIVE int web_store_unpublished() {
    return int(engine::UserDefault::getInstance()->unpublishedCount());
}

void webHostMessage(const std::string& json) { jsHostMessage(json.c_str()); }
void webStartFailed(const std::string& message) { jsStartFailed(message.c_str()); }
void webReady(bool automation) { jsReady(automation ? 1 : 0); }
void webRecordTick(double ms) { jsRecordTick(ms); }
void webRecordFrame(double drawMs, double callbackMs, double frameStartMs) {
    jsRecordFrame(drawMs, callbackMs, frameStartMs);
}
