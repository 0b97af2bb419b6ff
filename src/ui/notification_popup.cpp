#include "ui/notification_popup.h"


#include "engine/log.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "engine/ui_image.h"
#include "ui/ui_sounds.h"

namespace {

// Kept bounded: a windowed run without an automation driver never drains it.
constexpr size_t kMaxRecorded = 256;

std::vector<std::string>& Raised() {
    static std::vector<std::string> raised;
    return raised;
}

}  // namespace

// ---------------------------------------------------------------- ItemNotification

void ItemNotification::OnCloned(const engine::CloneMap& map) {
    bg = map.Remap(bg);
    txtContent = map.Remap(txtContent);
    sequence_ = {};
}

void ItemNotification::ShowNotification(std::string_view content) {
    if (engine::TextLabel* t = txtContent.Get()) t->SetText(content);
    AutoHideView();
}

void ItemNotification::AutoHideView() {
    engine::Node* self = GetNode();
    if (!self) return;
    auto& tw = engine::Tweens();
    const engine::TargetRef target = self->AsTarget();
    sequence_.Kill();
    sequence_ = tw.CreateSequence(target);
    // The pictures are part of the toast, which the tweens are bound to: they die together.
    if (engine::Image* img = bg.Get()) {
        engine::Node* bgNode = img->GetNode();
        sequence_.Insert(0.1f, tw.To(target, [img] { return img->color.a; }, [img](float a) { img->color.a = a; }, 0.f, 0.5f)
                                   .SetEase(engine::Ease::InExpo));
        sequence_.Insert(0.1f, tw.To(target, [bgNode] { return bgNode->LocalPosition(); },
                                     [bgNode](engine::Vec3 p) { bgNode->SetLocalPosition(p); },
                                     engine::Vec3{0, 300, 0}, 0.5f)
                                   .SetRelative(true)
                                   .SetEase(engine::Ease::OutQuad));
    }
    if (engine::TextLabel* txt = txtContent.Get())
        sequence_.Insert(0.1f, tw.To(target, [txt] { return txt->color.a; }, [txt](float a) { txt->color.a = a; }, 0.f, 0.5f)
                                   .SetEase(engine::Ease::InExpo));
    // A toast without pictures still lives its 0.6 s.
    sequence_.InsertCallback(0.6f, [] {});
    sequence_.OnComplete([self] { self->Destroy(); });
}

// ---------------------------------------------------------------- NotificationPopup

void NotificationPopup::Awake() { instance = this; }

void NotificationPopup::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

void NotificationPopup::AddNotification(std::string_view content) {
    ui_sounds::PlayNotification();
    auto& raised = Raised();
    if (raised.size() >= kMaxRecorded) raised.erase(raised.begin());
    raised.emplace_back(content);
    NotificationPopup* host = instance.Get();
    if (!host || !host->GetNode() || host->GetNode()->IsDestroyed()) {
        engine::log::Info("NotificationPopup", "no toast host in this scene; not shown: {}", content);
        return;
    }
    host->ShowToast(content);
}

ItemNotification* NotificationPopup::ShowToast(std::string_view content) {
    ItemNotification* tmpl = itemTemplate.Get();
    if (!tmpl || !tmpl->GetNode()) {
        engine::log::Err("NotificationPopup", "the toast host has no template; not shown: {}", content);
        return nullptr;
    }
    engine::Node* copy = tmpl->GetNode()->Clone(GetNode());
    copy->SetActive(true);
    ItemNotification* item = copy->GetComponent<ItemNotification>();
    if (item) item->ShowNotification(content);
    return item;
}

void NotificationPopup::DrainRaisedTexts(std::vector<std::string>& out) {
    auto& raised = Raised();
    for (auto& s : raised) out.push_back(std::move(s));
    raised.clear();
}

const std::vector<std::string>& NotificationPopup::RaisedTexts() { return Raised(); }

NotificationPopup* NotificationPopup::Create(engine::Node* parent, engine::Vec2 localPosition) {
    if (!parent) return nullptr;
    engine::Node* host = parent->AddChild("NotificationPopup");
    host->SetLocalPosition({localPosition, 0});
    host->SetSize({840, 130});

    engine::Node* item = host->AddChild("ItemNotification");
    item->SetSize({840, 130});
    engine::Node* bgNode = item->AddChild("bg");
    bgNode->SetSize({840, 130});
    auto* bgImg = bgNode->AddComponent<engine::Image>("UI/Common/toast_bg");
    bgImg->raycastTarget = false;
    engine::Node* txtNode = bgNode->AddChild("txtContent");
    txtNode->SetSize({800, 110});
    auto* txt = txtNode->AddComponent<engine::TextLabel>();
    txt->SetFont("Font/Comfortaa-Bold");
    txt->SetFontSize(52);
    txt->color = engine::Color::White();
    auto* itemComp = item->AddComponent<ItemNotification>();
    itemComp->bg = bgImg;
    itemComp->txtContent = txt;
    item->SetActive(false);

    auto* popup = host->AddComponent<NotificationPopup>();
    popup->itemTemplate = itemComp;
    return popup;
}
