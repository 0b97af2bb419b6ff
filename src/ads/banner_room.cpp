/*
 * Groups chosen controls under one node and lifts that node by the banner's height. Fit recomputes
 * size and position from the parent and the banner on enabling and in every late update, so
 * changes in either are followed without notifications.
 */
#include "ads/banner_room.h"

#include "ads/api.h"
#include "engine/canvas.h"

BannerRoom* BannerRoom::Wrap(engine::Node* parent, const std::vector<const char*>& childNames) {
    if (!parent) return nullptr;
    std::vector<engine::Node*> kids;
    for (const char* name : childNames)
        for (const auto& c : parent->Children())
            if (c->Name() == name && !c->IsDestroyed()) {
                kids.push_back(c.get());
                break;
            }
    engine::Node* room = parent->AddChild("BannerRoom");
    room->SetSize(parent->Size());
    // The index is read while the first child still sits in the parent; reparenting comes
    // afterwards.
    if (!kids.empty()) room->SetSiblingIndex(kids.front()->SiblingIndex());
    for (engine::Node* k : kids) k->SetParent(room, false);
    return room->AddComponent<BannerRoom>();
}

float BannerRoom::BannerHeightReference() const {
    const float px = API::BannerHeight();
    if (px <= 0) return 0;
    const engine::Canvas* canvas = engine::Canvas::RootOf(GetNode());
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // Screen pixels to canvas units: 150 px at scale 1.5 gives 100.
    return scale > 0 ? px / scale : px;
}

void BannerRoom::Fit() {
    engine::Node* n = GetNode();
    if (!n) return;
    if (engine::Node* p = n->Parent()) n->SetSize(p->Size());
    const float y = BannerHeightReference();
    const engine::Vec3 pos = n->LocalPosition();
    if (pos.x != 0 || pos.y != y) n->SetLocalPosition({0, y, pos.z});
}
