// The texture cache: background decoding handed back on the main thread in the order
// asked for, with nullptr for what cannot be loaded.
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "MediaTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/ImageDecoder.h"
#include "engine/SdlImageCodec.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using engine::Texture2D;
using engine::TextureCache;
using mediatest::LogCapture;

namespace {

// Drives the texture cache over a temporary folder that set-up fills with two good pictures, one
// with a broken body and one empty file. Asynchronous requests only queue up; the call-backs made
// by record() append to results when processAsyncCompletions runs on the test's thread, so results
// are read after that call. Other tests cover direct loading with addImage, size-only loading, and
// prefetching with a decoder that counts its calls. The search path and the image decoder are
// shared by the whole program, so set-up points the path at each fresh folder, and the test that
// swaps the decoder puts the former one back.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        mediatest::writePng(dir.file("red.png"), mediatest::makeImage(4, 3, [](int, int) { return mediatest::kRed; }));
        mediatest::writePng(dir.file("sub/blue.png"), mediatest::makeImage(2, 5, [](int, int) { return mediatest::kBlue; }));
        // The bytes open with the real PNG signature, so this file gets past a check of the format
        // and fails only when its content is read, unlike the empty file below.
        mediatest::writeFile(dir.file("broken.png"), "\x89PNG\r\n\x1a\n but then nothing sensible");
        mediatest::writeFile(dir.file("empty.png"), "");
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
    // Drops what the test left in the autorelease pool, so that no texture lives on into the next
    // test.
    void TearDown() override { engine::AutoreleasePool::instance().drain(); }

    struct Result { std::string name; Texture2D* texture; };
    std::function<void(Texture2D*)> record(const std::string& name) {
        // The stored pointer holds no reference of its own: a result may be looked at only while
        // the cache, or somebody else, still keeps the texture.
        return [this, name](Texture2D* t) { results.push_back({name, t}); };
    }
    mediatest::TempDir dir;
    std::vector<Result> results;
};

TEST_F(TextureCacheTest, CompletionsComeInRequestOrderWithNullForFailures) {
    TextureCache cache;
    LogCapture log;
    const std::vector<std::string> order = {"red.png", "missing.png", "sub/blue.png", "broken.png", "empty.png",
                                            "red.png", "../red.png"};
    // Good and bad names are mixed, so a failure that completes sooner than a decode would show up
    // as a result out of its turn.
    for (const auto& name : order) cache.addImageAsync(name, record(name));
    EXPECT_TRUE(results.empty()) << "call-backs run only when completions are processed";
    cache.processAsyncCompletions(true);

    ASSERT_EQ(results.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(results[i].name, order[i]);
    ASSERT_NE(results[0].texture, nullptr);
    EXPECT_EQ(results[0].texture->getPixelsWide(), 4);
    EXPECT_EQ(results[0].texture->getPixelsHigh(), 3);
    EXPECT_EQ(results[2].texture->getPixelsHigh(), 5);
    EXPECT_EQ(results[5].texture, results[0].texture) << "the same file is one texture";
    // These are the missing, the broken, the empty and the climbing name; each still gets its
    // call-back, with nullptr.
    for (size_t i : {1, 3, 4, 6}) EXPECT_EQ(results[i].texture, nullptr) << order[i];
    EXPECT_EQ(log.count("TextureCache"), 4u) << "one line per image that failed";
    // The climbing name is counted twice, once here by the file layer that refuses it and once
    // among the cache's four failures.
    EXPECT_EQ(log.count("FileUtils"), 1u) << "the climbing name is refused";
    EXPECT_EQ(cache.pendingAsyncLoads(), 0u);
    // Seven requests leave two textures: red.png, asked for twice, and sub/blue.png. Failures
    // leave no entry.
    EXPECT_EQ(cache.textureCount(), 2u);
}

TEST_F(TextureCacheTest, ALoadAskedForInACallBackCompletesInTheNextRound) {
    TextureCache cache;
    cache.addImageAsync("red.png", [&](Texture2D* t) {
        results.push_back({"red.png", t});
        cache.addImageAsync("sub/blue.png", record("sub/blue.png"));
    });
    // Waiting covers the loads queued before this round. The load added inside the call-back stays
    // pending, so a call-back that keeps asking for pictures cannot hold the caller here for ever.
    cache.processAsyncCompletions(true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(cache.pendingAsyncLoads(), 1u);
    cache.processAsyncCompletions(true);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_NE(results[1].texture, nullptr);
}

// A call-back may keep a screen alive; it must be let go on the main thread, never on a
// decoding worker (a screen's destructor talks to the director and the event dispatcher).
TEST_F(TextureCacheTest, ACallBackIsDestroyedOnTheMainThread) {
    struct Keeper {
        std::atomic<int>* offMain;
        std::thread::id main;
        ~Keeper() { if (std::this_thread::get_id() != main) ++*offMain; }
    };
    std::atomic<int> offMain{0};
    TextureCache cache;
    // Decoding must really run on a worker here, or the last reference could never be dropped on
    // the wrong thread and the test would prove nothing.
    cache.setBackgroundDecoding(true);
    for (int round = 0; round < 300; ++round) {
        // The temporary Keeper copied into the shared one is destroyed on this thread as well, so
        // it adds nothing to the count.
        auto keeper = std::make_shared<Keeper>(Keeper{&offMain, std::this_thread::get_id()});
        cache.addImageAsync("red.png", [keeper](Texture2D*) {});
        // Gives up the test's own reference, so the call-back holds the last one and whichever
        // thread destroys the call-back runs the destructor.
        keeper.reset();
        cache.processAsyncCompletions(true);
        cache.removeAllTextures();   // every round decodes again on a worker
    }
    EXPECT_EQ(offMain.load(), 0);
}

TEST_F(TextureCacheTest, WithoutWaitingCompletionsStillKeepTheirOrder) {
    TextureCache cache;
    LogCapture quiet;
    const std::vector<std::string> order = {"sub/blue.png", "missing.png", "red.png", "broken.png"};
    for (const auto& name : order) cache.addImageAsync(name, record(name));
    // The spin count bounds the wait: 10000 rounds of at least 100 microseconds are a second or
    // more, after which the size check below fails instead of the test hanging.
    for (int spins = 0; cache.pendingAsyncLoads() > 0 && spins < 10000; ++spins) {
        cache.processAsyncCompletions(false);
        usleep(100);
    }
    ASSERT_EQ(results.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(results[i].name, order[i]);
}

TEST_F(TextureCacheTest, UnusedTexturesGoAndUsedOnesStay) {
    TextureCache cache;
    // This reference is what makes red.png a used texture; sub/blue.png is loaded without one.
    engine::RefPtr<Texture2D> held(cache.addImage("red.png"));
    ASSERT_TRUE(held);
    ASSERT_NE(cache.addImage("sub/blue.png"), nullptr);
    EXPECT_EQ(cache.addImage("red.png"), held.get());
    // Must come before the clean-up: a reference still waiting in the pool would make the blue
    // texture look used.
    engine::AutoreleasePool::instance().drain();
    // Taken after the drain, so the drop of one measured below comes from removeUnusedTextures
    // alone.
    const int64_t live = Texture2D::liveCount();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.textureCount(), 1u);
    EXPECT_EQ(cache.getTextureForKey("red.png"), held.get());
    EXPECT_EQ(cache.getTextureForKey("sub/blue.png"), nullptr);
    EXPECT_EQ(Texture2D::liveCount(), live - 1);
}

TEST_F(TextureCacheTest, DecodedPixelsAreRgbaRowsFromTheTop) {
    // The two rows differ, so a picture stored bottom-up is noticed. The four channels differ too:
    // swapped channels show, and so does colour multiplied by alpha, which would turn the red of
    // 10 into about 2 at alpha 40.
    mediatest::writePng(dir.file("rows.png"), mediatest::makeImage(2, 2, [](int, int y) {
                            return y == 0 ? mediatest::Rgba{10, 20, 30, 40} : mediatest::kGreen;
                        }));
    TextureCache cache;
    Texture2D* t = cache.addImage("rows.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(mediatest::pixel(t->getImage(), 1, 0), (mediatest::Rgba{10, 20, 30, 40}));
    EXPECT_EQ(mediatest::pixel(t->getImage(), 0, 1), mediatest::kGreen);
}

// A run that never draws reads each picture's size from its header: the same sizes as
// decoding gives, no pixels, the same refusals; turned off, pictures decode again.
TEST_F(TextureCacheTest, WithPixelsSkippedTexturesHaveTheirSizeAndNoPixels) {
    TextureCache cache;
    cache.setPixelsSkipped(true);
    Texture2D* red = cache.addImage("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->isSizeOnly());
    EXPECT_EQ(red->getPixelsWide(), 4);
    EXPECT_EQ(red->getPixelsHigh(), 3);
    EXPECT_FALSE(red->getImage().valid());
    {
        LogCapture log;
        EXPECT_EQ(cache.addImage("broken.png"), nullptr);
        EXPECT_EQ(cache.addImage("empty.png"), nullptr);
    }
    cache.addImageAsync("sub/blue.png", record("blue"));
    cache.processAsyncCompletions(true);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_NE(results[0].texture, nullptr);
    EXPECT_TRUE(results[0].texture->isSizeOnly());
    EXPECT_EQ(results[0].texture->getPixelsHigh(), 5);

    // red.png is already cached as a size without pixels. The next addImage must not hand that
    // entry back, since the caller now expects something it can draw.
    cache.setPixelsSkipped(false);
    Texture2D* decoded = cache.addImage("red.png");
    ASSERT_NE(decoded, nullptr);
    EXPECT_FALSE(decoded->isSizeOnly());
    EXPECT_TRUE(decoded->getImage().valid());
}

// The header's size of the game's own pictures, PNG and JPEG, is the decoded size.
TEST(ImageSize, TheGamePicturesHeadersGiveTheirDecodedSize) {
    const engine::SdlImageDecoder decoder;
    for (const char* name : {"game/bg.jpg", "game/candy.png", "loading/company_logo.png", "gameresult/star2.png"}) {
        const std::string bytes = mediatest::readFile(std::string(GAME_RESOURCES_DIR) + "/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        engine::Image image;
        std::string why;
        ASSERT_TRUE(decoder.decode(bytes, image, why)) << name << ": " << why;
        int width = 0, height = 0;
        // The full decode above is the reference; the header reading has to agree with it for both
        // formats.
        ASSERT_TRUE(decoder.readSize(bytes, width, height, why)) << name << ": " << why;
        EXPECT_EQ(width, image.width) << name;
        EXPECT_EQ(height, image.height) << name;
    }
}

// Decodes with SDL_image and counts the decodes.
class CountingDecoder : public engine::ImageDecoder {
public:
    bool decode(const std::string& bytes, engine::Image& out, std::string& error) const override {
        ++decodes;
        return sdl.decode(bytes, out, error);
    }
    // Mutable because decode() is const, atomic because workers and the test's thread may decode
    // at the same time.
    mutable std::atomic<int> decodes{0};
    engine::SdlImageDecoder sdl;
};

// A prefetched picture is decoded once: addImage waits for it (or decodes it at once when
// no worker has taken it yet) and the completion finds it cached. One that fails is
// logged once, by whoever asks for it; it gives no call-back of its own.
TEST_F(TextureCacheTest, APrefetchedPictureIsDecodedOnceAndFailuresAreLoggedByTheAsker) {
    auto counting = std::make_shared<CountingDecoder>();
    const auto installed = TextureCache::getImageDecoder();
    // The decoder is set for the class, not for one cache, so it is in place before the cache
    // below is made.
    TextureCache::setImageDecoder(counting);
    {
        TextureCache cache;
        LogCapture log;
        for (const char* name : {"red.png", "sub/blue.png", "broken.png"}) cache.prefetch(name);
        cache.addImageAsync("sub/blue.png", record("blue"));
        Texture2D* red = cache.addImage("red.png");
        ASSERT_NE(red, nullptr);
        EXPECT_EQ(red->getPixelsWide(), 4);
        EXPECT_TRUE(red->getImage().valid());
        cache.processAsyncCompletions(true);
        ASSERT_EQ(results.size(), 1u);
        ASSERT_NE(results[0].texture, nullptr);
        EXPECT_EQ(results[0].texture->getPixelsHigh(), 5);
        EXPECT_EQ(cache.addImage("red.png"), red);
        // One decode each for red, blue and broken. The asynchronous request for blue and both
        // addImage calls for red must have used the prefetched work.
        EXPECT_EQ(counting->decodes.load(), 3) << "each picture once, the broken one included";
        EXPECT_EQ(log.count("TextureCache"), 0u) << "nobody asked for the broken picture yet";
        EXPECT_EQ(cache.addImage("broken.png"), nullptr);
        EXPECT_EQ(log.count("TextureCache"), 1u);
        EXPECT_EQ(cache.pendingAsyncLoads(), 0u);
    }
    // Runs after the inner scope has destroyed the cache, so that cache never sees the decoder
    // change under it.
    TextureCache::setImageDecoder(installed);
}

}  // namespace
