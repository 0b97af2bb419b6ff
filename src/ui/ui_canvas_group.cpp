/*
 * Multiplies group alphas down a node tree and writes the result into the colours of images,
 * labels and sprites. SetAlpha stores the clamped value and Apply walks the subtree. The base
 * alphas sit in one map shared by all groups, so applying again starts from the base and not from
 * a faded value.
 */
#include "ui/ui_canvas_group.h"

#include <algorithm>
#include <unordered_map>

#include "engine/sprite_renderer.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"

namespace {

// The alpha a drawable had before any group changed it. Keyed by the component; entries of
// destroyed components are recognised by their expired life token and replaced.
struct BaseAlpha {
    std::weak_ptr<const void> life;
    float alpha = 1;
};

std::unordered_map<const engine::Component*, BaseAlpha>& BaseAlphas() {
    static std::unordered_map<const engine::Component*, BaseAlpha> map;
    return map;
}

float BaseOf(const engine::Component* c, float current) {
    auto& map = BaseAlphas();
    auto it = map.find(c);
    if (it == map.end() || it->second.life.expired()) {
        // Expired entries are swept only on an insert that finds more than 4096 entries; live ones
        // stay, so this is no hard limit.
        if (map.size() > 4096) std::erase_if(map, [](const auto& kv) { return kv.second.life.expired(); });
        map[c] = BaseAlpha{c->LifeToken(), current};
        return current;
    }
    return it->second.alpha;
}

void ApplyToNode(engine::Node* node) {
    const float group = UICanvasGroup::EffectiveAlpha(node);
    for (auto& comp : node->Components()) {
        engine::Component* c = comp.get();
        if (auto* img = dynamic_cast<engine::Image*>(c)) {
            img->color.a = BaseOf(c, img->color.a) * group;
        } else if (auto* txt = dynamic_cast<engine::TextLabel*>(c)) {
            txt->color.a = BaseOf(c, txt->color.a) * group;
        } else if (auto* spr = dynamic_cast<engine::SpriteRenderer*>(c)) {
            spr->SetAlpha(BaseOf(c, spr->GetColor().a) * group);
        }
    }
    for (auto& child : node->Children()) ApplyToNode(child.get());
}

}  // namespace

float UICanvasGroup::EffectiveAlpha(const engine::Node* node) {
    float a = 1;
    // Disabled groups are left out. With 0.5 on the node and 0.5 on its parent the result is 0.25.
    for (const engine::Node* n = node; n; n = n->Parent())
        for (auto& comp : n->Components())
            if (auto* g = dynamic_cast<const UICanvasGroup*>(comp.get()); g && g->IsEnabled()) a *= g->alpha_;
    return a;
}

void UICanvasGroup::SetAlpha(float alpha) {
    alpha = std::clamp(alpha, 0.f, 1.f);
    // touched_ is not copied, so a cloned group at 0.5 still applies itself when set to 0.5 again.
    if (alpha == alpha_ && (touched_ || alpha == 1)) return;
    alpha_ = alpha;
    Apply();
}

void UICanvasGroup::Apply() {
    if (!GetNode()) return;
    touched_ = true;
    ApplyToNode(GetNode());
}
