#include "engine/blocker.h"

#include "engine/canvas.h"
#include "engine/input.h"

namespace engine {

void Blocker::Awake() {
    Node* n = GetNode();
    if (!n) return;
    Image* img = n->GetComponent<Image>();
    if (!img) {
        img = n->AddComponent<Image>();
        img->color = Color::Clear();
    }
    img->raycastTarget = true;
    // Input reaches only touch areas: the blocker's covers its whole rectangle.
    if (!n->GetComponent<TouchArea>()) n->AddComponent<TouchArea>();
    Fit();
}

void Blocker::Fit() {
    Node* n = GetNode();
    if (!n) return;
    Canvas* root = Canvas::RootOf(n);
    if (!root || !root->GetNode()) return;
    // Cover the root canvas in its own space whatever the parents' rectangles are: take the
    // canvas rectangle into this node's parent space.
    const Vec2 size = root->GetNode()->Size();
    const Vec2 s = n->Parent() ? n->Parent()->LossyScale() : Vec2{1, 1};
    const Vec2 rootScale = root->GetNode()->LossyScale();
    n->SetSize({size.x * rootScale.x / (s.x != 0 ? s.x : 1), size.y * rootScale.y / (s.y != 0 ? s.y : 1)});
    n->SetPivot({0.5f, 0.5f});
    n->SetWorldPosition(Vec3(root->GetNode()->WorldPosition().XY(), n->WorldPosition().z));
}

Image* AddBlocker(Node* node) {
    if (!node) return nullptr;
    Image* img = node->GetComponent<Image>();
    if (!img) {
        img = node->AddComponent<Image>();
        img->color = Color::Clear();
    }
    img->raycastTarget = true;
    // Added here rather than left to the blocker's Awake, which an inactive node runs only
    // when it is first shown.
    if (!node->GetComponent<TouchArea>()) node->AddComponent<TouchArea>();
    if (!node->GetComponent<Blocker>()) node->AddComponent<Blocker>();
    return img;
}

}  // namespace engine
