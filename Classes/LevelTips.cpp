/*
 * Walks the levels in order of play and records, for each mechanic, the first level that shows it.
 * The result is one list, built on first use and kept for the rest of the run; lookups by level
 * search that list and hand out pointers into it. Layers, donuts, cakes and keys are recognised
 * from the level's board or goals, while the two line tips come from fixed level numbers. Pictures
 * are made separately, on request, from the mechanic alone.
 */
#include "LevelTips.h"

#include "BoardConstants.h"
#include "LevelData.h"
#include "engine/Sprite.h"

using namespace engine;
using namespace board;

namespace {

// Where the plan teaches the two lines: the first levels built around them.
constexpr int kLineOfFourWorld = 1, kLineOfFourLevel = 19;
constexpr int kLineOfFiveWorld = 1, kLineOfFiveLevel = 25;

const char* textOf(LevelTip::Mechanic m) {
    switch (m) {
    case LevelTip::kLayers: return "Clear candies on pink cells\nto peel away their layers.";
    case LevelTip::kDoubleLayers: return "Deeper pink cells have two\nlayers: clear them twice.";
    case LevelTip::kTripleLayers: return "The darkest cells have\nthree layers to peel.";
    case LevelTip::kLineOfFour: return "Line up four: the whole row\nor column goes at once.";
    case LevelTip::kLineOfFive: return "Line up five: every candy\nof that colour goes.";
    case LevelTip::kDonuts: return "Clear a candy beside a donut\nto take the donut away.";
    case LevelTip::kCakes: return "Clear the candies under a cake\nto bring it to the bottom.";
    case LevelTip::kKeys: return "Clear the candy that carries\na key to collect the key.";
    }
    return "";
}

bool hasCell(const LevelRecord& record, int code) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (record.map[r][c] == code) return true;
    return false;
}

// A goal record without a "candy_type" entry is passed over, since find leaves the record as it is
// where operator[] would insert a 0.
bool hasCakeGoal(const LevelRecord& record) {
    for (const GoalRecord& goal : record.candyGoals) {
        auto it = goal.find("candy_type");
        if (it != goal.end() && isCake(it->second)) return true;
    }
    return false;
}

std::vector<LevelTip> findTips() {
    std::vector<LevelTip> tips;
    // One flag per Mechanic, indexed by the enum value: eight mechanics, 0 to 7. Another
    // enumerator needs a larger array.
    bool found[8] = {};
    auto add = [&](LevelTip::Mechanic m, int world, int level) {
        if (found[m]) return;
        found[m] = true;
        tips.push_back(LevelTip{m, world, level, textOf(m)});
    };
    for (int world = 1; world <= kWorldCount; ++world) {
        for (int level = 1; level <= getWorldStageCount(world); ++level) {
            if (world == kLineOfFourWorld && level == kLineOfFourLevel) add(LevelTip::kLineOfFour, world, level);
            if (world == kLineOfFiveWorld && level == kLineOfFiveLevel) add(LevelTip::kLineOfFive, world, level);
            // Declared inside the loop so that each level starts with empty goal lists and cannot
            // inherit a goal from the level before.
            LevelRecord record;
            getLevel(world, level, record);
            // The codes are compared exactly, so a board with two-layer cells and no single ones
            // yields the double tip, not the first.
            if (hasCell(record, kCellLayerMin)) add(LevelTip::kLayers, world, level);
            if (hasCell(record, kCellLayerMin + 1)) add(LevelTip::kDoubleLayers, world, level);
            if (hasCell(record, kCellLayerMin + 2)) add(LevelTip::kTripleLayers, world, level);
            if (hasCell(record, kCellDonut)) add(LevelTip::kDonuts, world, level);
            if (hasCakeGoal(record)) add(LevelTip::kCakes, world, level);
            if (!record.keyGoals.empty()) add(LevelTip::kKeys, world, level);
        }
    }
    return tips;
}

}  // namespace

// The first call reads all 30 + 40 + 30 + 40 = 140 levels, so it costs far more than later ones.
const std::vector<LevelTip>& levelTips() {
    // Read once: the levels do not change while the game runs.
    static const std::vector<LevelTip> tips = findTips();
    return tips;
}

// When a level brings in several mechanics, the one added first in findTips is returned. The
// pointer stays valid because the list is never changed after it is built.
const LevelTip* tipFor(int world, int level) {
    for (const LevelTip& tip : levelTips())
        if (tip.world == world && tip.level == level) return &tip;
    return nullptr;
}

Node* tipPicture(LevelTip::Mechanic mechanic) {
    std::vector<Sprite*> parts;
    auto frame = [&](const char* name) {
        if (Sprite* s = Sprite::createWithSpriteFrameName(name)) parts.push_back(s);
    };
    auto image = [&](const char* file) {
        if (Sprite* s = Sprite::create(file)) parts.push_back(s);
    };
    switch (mechanic) {
    case LevelTip::kLayers: image("grid/grid2.png"); break;
    case LevelTip::kDoubleLayers: image("grid/grid3.png"); break;
    case LevelTip::kTripleLayers: image("grid/grid4.png"); break;
    case LevelTip::kLineOfFour:
        for (int i = 0; i < 4; ++i) frame("candy3.png");
        break;
    case LevelTip::kLineOfFive:
        for (int i = 0; i < 5; ++i) frame("candy5.png");
        break;
    case LevelTip::kDonuts: image("grid/donuts.png"); break;
    case LevelTip::kCakes: frame("cake1.png"); break;
    case LevelTip::kKeys: frame("candy1_key.png"); break;
    }
    // Images that fail to load are left out of the row; the result is null when none loaded.
    if (parts.empty()) return nullptr;
    Node* picture = Node::create();
    float x = 0, height = 0;
    // x is the left edge of the next part. Four candies 60 wide get centres at 30, 90, 150 and
    // 210, and the picture becomes 240 wide.
    for (Sprite* part : parts) {
        const Size size = part->getContentSize();
        part->setPosition(x + size.width / 2, size.height / 2);
        picture->addChild(part);
        x += size.width;
        height = std::max(height, size.height);
    }
    picture->setContentSize(Size(x, height));
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    return picture;
}
