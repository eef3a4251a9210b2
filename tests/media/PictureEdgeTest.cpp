// Free-standing pictures (a title, a badge, an icon) are drawn inside their image with a
// clear margin: any colour on the outermost row or column means part of the drawing was
// cut off by the image's bounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "MediaTestSupport.h"
#include "engine/SdlImageCodec.h"

namespace {

const char* const kFreeStanding[] = {
    "main/logo.png", "stage/new_level.png", "stage/star_1.png", "stage/star_2.png",
};

TEST(PictureEdges, FreeStandingPicturesAreNotCutByTheirBounds) {
    const engine::SdlImageDecoder decoder;
    for (const char* rel : kFreeStanding) {
        SCOPED_TRACE(rel);
        engine::Image img;
        std::string why;
        ASSERT_TRUE(decoder.decode(mediatest::readFile(std::string(GAME_RESOURCES_DIR) + "/" + rel), img, why))
            << why;
        int worst = 0;
        for (int x = 0; x < img.width; ++x)
            worst = std::max({worst, int(mediatest::pixel(img, x, 0).a), int(mediatest::pixel(img, x, img.height - 1).a)});
        for (int y = 0; y < img.height; ++y)
            worst = std::max({worst, int(mediatest::pixel(img, 0, y).a), int(mediatest::pixel(img, img.width - 1, y).a)});
        EXPECT_LE(worst, 8) << "the drawing reaches the image's edge";
    }
}

}  // namespace
