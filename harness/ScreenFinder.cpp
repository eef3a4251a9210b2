/*
 * Walks the node tree by name and turns positions into frame pixels; node and cell centres pass
 * through world space, then framePointOfDesign.
 */
#include "ScreenFinder.h"

#include "BoardConstants.h"
#include "PlayGameLayer.h"
#include "engine/View.h"

namespace harness {

engine::Scene* shownScene() { return engine::Director::getInstance()->getCurrentOrIncomingScene(); }

engine::Node* findNode(engine::Node* root, const std::string& name) {
    // A null root finds nothing, so findOnScreen copes with having no scene.
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* hit = findNode(child, name)) return hit;
    return nullptr;
}

void findAll(engine::Node* root, const std::string& name, std::vector<engine::Node*>& out) {
    if (!root) return;
    // A match does not end the descent, and earlier contents of out are kept.
    if (root->getName() == name) out.push_back(root);
    for (engine::Node* child : root->getChildren()) findAll(child, name, out);
}

engine::Vec2 framePointOfDesign(const engine::Vec2& design) {
    return engine::Director::getInstance()->getView()->designToFrame(design);
}

engine::Vec2 framePointOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return framePointOfDesign(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
}

engine::Vec2 framePointOfCell(const PlayGameLayer& screen, int row, int column) {
    // Column gives x and row gives y: row 2, column 3 starts 3 cells along x and 2 along y.
    const engine::Vec2 centre(column * board::kCellSize + board::kCellSize / 2,
                              row * board::kCellSize + board::kCellSize / 2);
    return framePointOfDesign(screen.getBoardNode()->convertToWorldSpace(centre));
}

}  // namespace harness
