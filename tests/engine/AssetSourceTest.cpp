// The core's two ways out to the platform: every asset is read through the installed
// asset source, and every picture is decoded by the installed image decoder, on the
// worker thread or, without one, on the main thread, in the order the loads were asked.
#include <functional>
#include <thread>

#include "EngineFixture.h"
#include "support/MemoryAssets.h"
#include "engine/Texture2D.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::picture;
using enginetest::ScopedAssets;

namespace {

// A sheet with one 4x4 frame. The picture is named without a folder and has to be found beside the
// list, as atlas/sheet.png.
const std::string kPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
    "<key>one.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>"
    "<key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string></dict></dict>"
    "<key>metadata</key><dict><key>format</key><integer>2</integer>"
    "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
// One glyph, 'A', 4 wide with an advance of 5, on a page that is also looked up beside the font
// file.
const std::string kFont =
    "common lineHeight=20 base=16 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"page.png\"\n"
    "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n";

// Nothing of this is on disk: a load that works read it through the source.
std::map<std::string, std::string> memoryAssets() {
    // Keys leave out the "mem/" that the paths asked of the source carry. The broken picture
    // exists but does not decode, which differs from a file that is missing.
    return {{"config/level.txt", "{\"moves\":5}"}, {"pics/a.png", picture(4, 2)},
            {"pics/b.png", picture(3, 5)},       {"pics/broken.png", "not a picture"},
            {"atlas/sheet.plist", kPlist},       {"atlas/sheet.png", picture(8, 8)},
            {"fonts/memory.fnt", kFont},         {"fonts/page.png", picture(8, 8)},
            {"music/beep.mp3", "sound bytes"}};
}

struct AssetKind {
    const char* name;
    // Runs inside the test, when the source is installed, and returns true only if the loaded
    // content is right.
    std::function<bool()> load;
    std::vector<std::string> readPaths;   // as the source is asked for them
};

class EveryAssetKind : public EngineTest, public ::testing::WithParamInterface<AssetKind> {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so the assets cover the
    // whole case.
    ScopedAssets assets{memoryAssets()};
};

TEST_P(EveryAssetKind, IsReadThroughTheInstalledSource) {
    ASSERT_TRUE(GetParam().load()) << GetParam().name;
    // A right result alone is not enough: the source must have been asked for this very path.
    for (const auto& path : GetParam().readPaths) EXPECT_TRUE(assets.source->asked(path)) << path;
    // front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryAssetKind,
    ::testing::Values(
        AssetKind{"text",
                  [] { return FileUtils::getInstance()->getStringFromFile("config/level.txt") == "{\"moves\":5}"; },
                  {"mem/config/level.txt"}},
        AssetKind{"image",
                  [] {
                      // A fresh cache holds no textures yet, so the load has to go to the source.
                      TextureCache cache;
                      Texture2D* t = cache.addImage("pics/a.png");
                      // The unequal sides, 4 and 2, would reveal swapped dimensions.
                      return t && t->getPixelsWide() == 4 && t->getPixelsHigh() == 2;
                  },
                  {"mem/pics/a.png"}},
        AssetKind{"imageInTheBackground",
                  [] {
                      TextureCache cache;
                      Texture2D* got = nullptr;
                      cache.addImageAsync("pics/b.png", [&](Texture2D* t) { got = t; });
                      // Waits until the load is complete. The call-back writes to a local by
                      // reference, so it has to run before this function returns.
                      cache.processAsyncCompletions(true);
                      return got && got->getPixelsHigh() == 5;
                  },
                  {"mem/pics/b.png"}},
        AssetKind{"atlasList",
                  [] {
                      SpriteFrameCache cache;
                      // Both halves matter: the list was accepted and its frame can be found by
                      // name.
                      return cache.addSpriteFramesWithFile("atlas/sheet.plist") &&
                             cache.getSpriteFrameByName("one.png") != nullptr;
                  },
                  {"mem/atlas/sheet.plist", "mem/atlas/sheet.png"}},
        AssetKind{"font",
                  [] {
                      RefPtr<Label> label(Label::createWithBMFont("fonts/memory.fnt", "A"));
                      // The width is the glyph's advance, 5, and not its 4 pixels, so the font's
                      // numbers were really read.
                      return label && label->getContentSize().width == 5.f;
                  },
                  {"mem/fonts/memory.fnt", "mem/fonts/page.png"}},
        AssetKind{"sound",
                  [] {
                      // The silent device has to be in place before the engine is first used, so
                      // the case needs no sound hardware.
                      AudioEngine::setDevice(AudioEngine::createSilentDevice());
                      bool played = AudioEngine::getInstance()->playEffect("music/beep.mp3") > 0;
                      // The shared engine goes before the next case, so no sound or device is
                      // carried over.
                      AudioEngine::destroyInstance();
                      return played;
                  },
                  {"mem/music/beep.mp3"}}),
    [](const ::testing::TestParamInfo<AssetKind>& info) { return std::string(info.param.name); });

class AssetSourceTest : public EngineTest {
protected:
    ScopedAssets assets{memoryAssets()};
};

TEST_F(AssetSourceTest, SearchPathsAreSearchedInTheSourceInOrder) {
    // The keys here are full paths, because this source is installed directly and the search
    // folders are set by the test.
    auto source = std::make_shared<enginetest::MemoryAssetSource>(std::map<std::string, std::string>{
        {"first/both.txt", "first"}, {"second/both.txt", "second"}, {"second/only.txt", "only"}, {"/abs/x.txt", "x"}});
    FileUtils* files = FileUtils::getInstance();
    files->setAssetSource(source);
    files->setSearchPaths({"first", "second"});
    struct Row { const char* name; const char* full; };
    // The rows cover the first folder winning, a fall-through to the second, an absolute path that
    // skips the folders, a missing name, and a name with ".." that must not reach a neighbouring
    // folder. A name not found gives an empty string, not an error.
    for (const Row& row : {Row{"both.txt", "first/both.txt"}, Row{"only.txt", "second/only.txt"},
                           Row{"/abs/x.txt", "/abs/x.txt"}, Row{"none.txt", ""}, Row{"../second/only.txt", ""}})
        EXPECT_EQ(files->fullPathForFilename(row.name), row.full) << row.name;
    // Had this moved "second" forward, the next read would give "second".
    files->addSearchPath("second", true);
    EXPECT_EQ(files->getStringFromFile("both.txt"), "first") << "a folder already listed keeps its place";
    // The name was already resolved to first/both.txt, so a remembered path must not survive a
    // change of the order.
    files->setSearchPaths({"second", "first"});
    EXPECT_EQ(files->getStringFromFile("both.txt"), "second");
}

TEST_F(AssetSourceTest, ASourceChangeIsSeenAtOnceEvenForNamesFoundBefore) {
    TextureCache cache;
    // Loads once on purpose, so that both the path and the texture could be remembered when the
    // source changes.
    ASSERT_NE(cache.addImage("pics/a.png"), nullptr);
    FileUtils::getInstance()->setAssetSource(std::make_shared<enginetest::MemoryAssetSource>(
        std::map<std::string, std::string>{{"mem/pics/other.png", picture(1, 1)}}));
    // The same cache object is asked, so a kept texture would show up here as a wrong success.
    EXPECT_EQ(cache.addImage("pics/a.png"), nullptr) << "the new source has no such picture";
    EXPECT_NE(cache.addImage("pics/other.png"), nullptr);
    FileUtils::getInstance()->setAssetSource(nullptr);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist("pics/other.png")) << "nullptr puts the file system back";
}

TEST_F(AssetSourceTest, WithoutADecoderEveryImageFailsWithOneLine) {
    TextureCache::setImageDecoder(nullptr);
    TextureCache cache;
    // The direct load returns nullptr, while the background load below reports its failure through
    // the call-back.
    EXPECT_EQ(cache.addImage("pics/a.png"), nullptr);
    bool called = false;
    // Becomes true only if the call-back runs and gets nullptr; a load that was silently dropped
    // leaves it false.
    cache.addImageAsync("pics/b.png", [&](Texture2D* t) { called = t == nullptr; });
    cache.processAsyncCompletions(true);
    EXPECT_TRUE(called);
    // One line for each of the two loads, so neither path stays silent or reports twice.
    ASSERT_EQ(logLines.size(), 2u);
    for (const auto& line : logLines) EXPECT_NE(line.find("no image decoder"), std::string::npos) << line;
}

// A load keeps the source and decoder it was asked with, though they change before it runs.
TEST_F(AssetSourceTest, ALoadKeepsTheSourceAndDecoderItWasAskedWith) {
    TextureCache cache;
    // With no worker nothing is decoded before completions are processed, so the two changes below
    // surely come first.
    cache.setBackgroundDecoding(false);
    Texture2D* got = nullptr;
    cache.addImageAsync("pics/a.png", [&](Texture2D* t) { got = t; });
    FileUtils::getInstance()->setAssetSource(nullptr);
    TextureCache::setImageDecoder(nullptr);
    cache.processAsyncCompletions(true);
    // Only the source and decoder from the time of the request can still deliver this picture.
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getPixelsWide(), 4);
}

struct DecodingCase {
    const char* name;
    bool onWorker;
};

class BackgroundDecoding : public AssetSourceTest, public ::testing::WithParamInterface<DecodingCase> {};

TEST_P(BackgroundDecoding, CompletesInRequestOrderOnTheThreadItSays) {
    TextureCache cache;
    cache.setBackgroundDecoding(GetParam().onWorker);
    // Mixes good, missing and broken files and asks for one picture twice. A missing file fails
    // sooner than a picture decodes, so it would overtake the first if results were handed out as
    // they become ready.
    const std::vector<std::string> order = {"pics/b.png", "missing.png", "pics/broken.png", "pics/a.png", "pics/b.png"};
    std::vector<std::string> done;
    std::vector<Texture2D*> textures;
    for (const auto& name : order)
        cache.addImageAsync(name, [&, name](Texture2D* t) {
            // The name is captured by copy, so each call-back notes the file it was asked for
            // after the loop has moved on.
            done.push_back(name);
            textures.push_back(t);
        });
    EXPECT_TRUE(done.empty()) << "call-backs run only when completions are processed";
    // Only the main-thread case can be checked half way; how far a worker has got by now is not
    // predictable.
    if (!GetParam().onWorker) {
        // This round decodes b.png and passes the missing file along, then stops at broken.png,
        // which would be a second decode.
        cache.processAsyncCompletions(false);
        EXPECT_EQ(done, (std::vector<std::string>{"pics/b.png", "missing.png"}))
            << "without waiting, one picture is decoded a round; the missing one needs no decoding";
    }
    cache.processAsyncCompletions(true);
    // Failed loads keep their place in the order too.
    EXPECT_EQ(done, order);
    // Stops here on a wrong count, because the checks below index into the list.
    ASSERT_EQ(textures.size(), order.size());
    EXPECT_NE(textures[0], nullptr);
    EXPECT_EQ(textures[1], nullptr);
    EXPECT_EQ(textures[2], nullptr);
    EXPECT_NE(textures[3], nullptr);
    EXPECT_EQ(textures[4], textures[0]) << "the same picture is one texture";
    // A load that failed must also leave the pending count, or a caller waiting for zero would
    // never finish.
    EXPECT_EQ(cache.pendingAsyncLoads(), 0u);
    const auto threads = assets.decoder->threads();
    // With no recorded thread the loop below would check nothing and pass.
    ASSERT_FALSE(threads.empty());
    for (std::thread::id id : threads)
        EXPECT_EQ(id == std::this_thread::get_id(), !GetParam().onWorker) << "decoded on the wrong thread";
}

INSTANTIATE_TEST_SUITE_P(Threads, BackgroundDecoding,
                         ::testing::Values(DecodingCase{"worker", true}, DecodingCase{"mainThread", false}),
                         [](const ::testing::TestParamInfo<DecodingCase>& info) { return std::string(info.param.name); });

}  // namespace
