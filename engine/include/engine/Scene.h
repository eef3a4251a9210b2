#pragma once
// The root of what is on screen. Its content size is the window's size in design units.
#include "engine/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

}  // namespace engine
