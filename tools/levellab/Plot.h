#pragma once
// The balance plot: the bot's win rate per level as bars, one colour per world, with
// each level's target marked on its bar and the 15 % floor drawn across.
#include <string>
#include <vector>

namespace levellab {

struct PlotBar {
    int world = 0;
    int level = 0;
    double winRate = 0;   // 0..1, negative when the level was not played
    double target = 0;    // 0..1
};

bool writeBalancePlot(const std::vector<PlotBar>& bars, const std::string& title, const std::string& pngPath);

}  // namespace levellab
