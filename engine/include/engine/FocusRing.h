#pragma once
// A visible frame around another node (the button with the keyboard focus, the board
// cell under the keyboard cursor). It follows its target as the target moves or scales,
// draws on top of the scene it is in, and draws nothing while its target is off stage.
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {

class FocusRing : public Node {
public:
    static FocusRing* create();
    void setTarget(Node* target);   // retained; nullptr hides the ring
    // Frames only this part of the target (in the target's own units) instead of all of it.
    void setTarget(Node* target, const Rect& part);
    Node* getTarget() const { return target_.get(); }
    // The target's bounding box in the coordinates of this ring's scene (design units).
    Rect targetBox() const;

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawState& state) override;

private:
    FocusRing() = default;
    RefPtr<Node> target_;
    Rect part_;
    bool wholeTarget_ = true;
};

}  // namespace engine
