// Pictures turned by quarter and half turns are copied by SDL rather than rasterised as
// triangles; every turn, mirrored or not, tinted or scaled, must still land as the
// transform says.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "media/HeadlessPlatform.h"

using engine::Sprite;
using namespace mediatest;

namespace {

class PlatformShutdown : public ::testing::Environment {
public:
    void TearDown() override {
        if (engine::SdlPlatform* platform = engine::SdlPlatform::getInstance()) platform->shutdown();
    }
};
const auto* const kShutdown = ::testing::AddGlobalTestEnvironment(new PlatformShutdown);

// 40 x 20: red on the left, green on the right, and a blue stripe along the top, so any
// turn or mirror shows.
Sprite* marked(float rotation, bool flipX, float scaleX = 1.f, float scaleY = 1.f) {
    engine::Image image = makeImage(40, 20, [](int x, int y) { return y < 4 ? kBlue : x < 20 ? kRed : kGreen; });
    Sprite* s = Sprite::createWithTexture(engine::Texture2D::createWithImage(image));
    s->setPosition(100, 100);
    s->setRotation(rotation);
    s->setFlippedX(flipX);
    s->setScale(scaleX, scaleY);
    return s;
}

struct Probe { int x, y; Rgba expected; };   // frame pixels, origin top-left

struct TurnRow {
    const char* name;
    Sprite* (*build)();
    std::vector<Probe> probes;
};

class QuarterTurnTest : public ::testing::TestWithParam<TurnRow> {
protected:
    void SetUp() override { ASSERT_NE(headlessRenderer(), nullptr); }
    void TearDown() override { engine::AutoreleasePool::instance().drain(); }
};

TEST_P(QuarterTurnTest, LandsWhereTheTransformPutsIt) {
    engine::RefPtr<engine::Node> node(GetParam().build());
    const engine::Image frame = drawAlone(node.get());
    for (const Probe& p : GetParam().probes)
        EXPECT_TRUE(near(pixel(frame, p.x, p.y), p.expected, 3))
            << "at (" << p.x << "," << p.y << "): " << pixel(frame, p.x, p.y) << " expected " << p.expected;
}

void PrintTo(const TurnRow& row, std::ostream* os) { *os << row.name; }

// Unturned, the picture spans x 80..120 and y 90..110 on screen, its stripe at y 90..94.
INSTANTIATE_TEST_SUITE_P(
    Turns, QuarterTurnTest,
    ::testing::Values(
        // Clockwise: the left half goes up, the top stripe to the right edge.
        TurnRow{"Quarter", [] { return marked(90, false); },
                {{100, 85, kRed}, {100, 115, kGreen}, {108, 85, kBlue}, {92, 85, kRed}, {85, 100, kBlack}}},
        TurnRow{"Half", [] { return marked(180, false); },
                {{115, 100, kRed}, {85, 100, kGreen}, {100, 108, kBlue}, {110, 92, kRed}}},
        TurnRow{"ThreeQuarters", [] { return marked(270, false); },
                {{100, 115, kRed}, {100, 85, kGreen}, {92, 100, kBlue}, {108, 110, kRed}}},
        TurnRow{"QuarterMirrored", [] { return marked(90, true); },
                {{100, 85, kGreen}, {100, 115, kRed}, {108, 115, kBlue}, {92, 115, kRed}}},
        TurnRow{"HalfMirrored", [] { return marked(180, true); },
                {{115, 100, kGreen}, {85, 100, kRed}, {100, 108, kBlue}}},
        // Scaled twice as wide before the turn: 80 tall on screen, 20 wide.
        TurnRow{"QuarterScaled", [] { return marked(90, false, 2.f, 1.f); },
                {{100, 70, kRed}, {100, 130, kGreen}, {100, 55, kBlack}, {115, 100, kBlack}}},
        TurnRow{"QuarterTintedHalfTransparent",
                [] {
                    Sprite* s = marked(90, false);
                    s->setColor(engine::Color3B(0, 255, 255));
                    s->setOpacity(128);
                    return s;
                },
                {{100, 115, Rgba{0, 128, 0, 255}}, {100, 85, kBlack}, {108, 85, Rgba{0, 0, 128, 255}}}}),
    [](const ::testing::TestParamInfo<TurnRow>& info) { return info.param.name; });

}  // namespace
