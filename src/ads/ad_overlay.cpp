/*
 * Builds the simulated ads' screens once, as hidden children of a single root, and then shows,
 * hides and animates them from what SimulatedAds reports. Create keeps weak references to the
 * parts that change. Each frame Update advances the service's clock, and LateUpdate calls Refresh,
 * which brings the screens in line with the service's state. A tap on a close button only calls
 * Close on the service; the screens themselves follow at the next Refresh.
 */
#include "ads/ad_overlay.h"

#include <cmath>
#include <string>

#include "ads/simulated_ads.h"
#include "engine/app_time.h"
#include "engine/ease.h"
#include "engine/blocker.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/screen_fitting.h"

namespace sim_ads {
namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;

constexpr const char* kFont = "Font/Comfortaa-Bold";
const Color kVeil{0.05f, 0.03f, 0.14f, 0.93f};
const Color kInk{0.29f, 0.18f, 0.42f, 1};

// Pictures are not touch targets by default. A node that must catch taps gets a TouchArea of its
// own, as CloseButton does.
Node* Picture(Node* parent, const std::string& name, const char* path, Vec2 pos, Vec2 size) {
    Node* n = parent->AddChild(name);
    auto* img = n->AddComponent<engine::Image>(path);
    img->raycastTarget = false;
    n->SetSize(size);
    n->SetLocalPosition({pos.x, pos.y, 0});
    return n;
}

engine::TextLabel* Text(Node* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                        int fontSize, Color color = Color::White()) {
    Node* n = parent->AddChild(name);
    n->SetSize(size);
    n->SetLocalPosition({pos.x, pos.y, 0});
    auto* t = n->AddComponent<engine::TextLabel>(text);
    t->SetFont(kFont);
    t->SetFontSize(fontSize);
    t->color = color;
    t->SetWrap(true);
    return t;
}

// The "Ad" mark every ad carries (with "Test Ad" in test builds).
void AdMark(Node* parent, Vec2 pos, bool testMode) {
    // The longer test label needs the wider plate, and the text box below must keep the same width
    // to stay centred on it.
    Node* mark = Picture(parent, "adMark", "UI/Common/white_rounded", pos, {testMode ? 170.f : 80.f, 50});
    mark->GetComponent<engine::Image>()->color = Color{1.0f, 0.78f, 0.2f, 1};
    Text(mark, "txtAdMark", testMode ? "Test Ad" : "Ad", {0, 1}, {testMode ? 170.f : 80.f, 50}, 30, kInk);
}

Node* CloseButton(Node* parent, Vec2 pos) {
    Node* n = Picture(parent, "btnCloseAd", "UI/Popup/btn_close", pos, {116, 116});
    // Needed because Picture turned the image's own raycast target off; AdCloseButton then
    // receives the click.
    n->AddComponent<engine::TouchArea>();
    n->AddComponent<AdCloseButton>();
    return n;
}

// A full-screen group: a veil that swallows every touch, anchored to the whole canvas.
Node* FullScreen(Node* root, const std::string& name) {
    Node* g = root->AddChild(name);
    g->SetSize({1080, 1920});
    Node* veil = g->AddChild("veil");
    engine::Image* img = engine::AddBlocker(veil);
    img->SetTexture("UI/Common/white_pixel");
    img->color = kVeil;
    // Groups start hidden, and Refresh switches on the one whose format is showing.
    g->SetActive(false);
    return g;
}

// Three tiles of the game, as the ads show it.
void TileRow(Node* parent, float y, int a, int b, int c) {
    const int kinds[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        // The centres fall at x = -190, 0 and 190, so tiles 180 wide stand 10 apart.
        Node* t = Picture(parent, "tile" + std::to_string(i), "UI/Tile/tile_bg", {float(i - 1) * 190.f, y}, {180, 180});
        Node* icon = Picture(t, "icon", "", {0, 7}, {144, 144});
        icon->GetComponent<engine::Image>()->SetTexture("Sprite/fruits/" + std::to_string(kinds[i]));
    }
}

Node* GreenButton(Node* parent, const std::string& name, const std::string& label, Vec2 pos, Vec2 size, int fontSize) {
    Node* n = Picture(parent, name, "UI/Popup/btn_green", pos, size);
    // The label sits a little above the middle and inside the edges: on a 440 by 150 button its
    // box is 420 by 120, raised by 7.5.
    Text(n, "txt", label, {0, size.y * 0.05f}, {size.x - 20, size.y * 0.8f}, fontSize);
    return n;
}

}  // namespace

// Nothing is hidden here. The service decides what the close means, for instance whether a reward
// was earned, and Refresh shows the outcome.
void AdCloseButton::OnPointerClick(engine::Vec2) { SimulatedAds::Get().Close(); }

// Passes every reference through the clone map, so that a cloned overlay drives its own nodes. A
// new reference field in the class needs its line here too.
void AdOverlay::OnCloned(const engine::CloneMap& map) {
    banner = map.Remap(banner);
    interstitial = map.Remap(interstitial);
    rewarded = map.Remap(rewarded);
    appOpen = map.Remap(appOpen);
    interstitialClose = map.Remap(interstitialClose);
    interstitialWait = map.Remap(interstitialWait);
    txtInterstitialWait = map.Remap(txtInterstitialWait);
    txtRewardCountdown = map.Remap(txtRewardCountdown);
    txtRewardHint = map.Remap(txtRewardHint);
    imgRewardProgress = map.Remap(imgRewardProgress);
}

// The banner's height and the test marks are fixed at this call; a later change of either setting
// does not reshape nodes already built.
AdOverlay* AdOverlay::Create(engine::Scene& persistent, bool testMode) {
    Node* root = persistent.CreateRoot("SimulatedAds");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->SetSortingLayer("Top");
    canvas->SetSortingOrder(1000);
    root->AddComponent<FKCanvasScaler>();
    auto* overlay = root->AddComponent<AdOverlay>();

    // ---- banner: a strip standing on the bottom edge
    const float bh = SimulatedAds::Get().settings.bannerHeight;
    Node* b = root->AddChild("AdBanner");
    b->SetAnchor({0.5f, 0.f});
    b->SetSize({1080, bh});
    // The anchor is the middle of the bottom edge, so a centre half a height up makes the strip
    // stand exactly on that edge. Refresh ends its slide at this same position.
    b->SetLocalPosition({0, bh / 2, 0});
    // Three times the design width, 3240 units, keeps the strip's ends out of sight on a canvas
    // wider than 1080.
    Node* strip = Picture(b, "bg", "UI/Common/white_pixel", {0, 0}, {1080 * 3, bh});
    strip->GetComponent<engine::Image>()->color = Color{0.17f, 0.11f, 0.36f, 1};
    strip->AddComponent<engine::TouchArea>();  // a tap on the banner stays on the banner
    // The line is 6 high and centred 3 below the strip's top, so their top edges meet.
    Node* edge = Picture(b, "edge", "UI/Common/white_pixel", {0, bh / 2 - 3}, {1080 * 3, 6});
    edge->GetComponent<engine::Image>()->color = Color{1.0f, 0.78f, 0.2f, 1};
    Picture(b, "icon", "UI/Common/coin_pile", {-410, -8}, {bh * 0.66f * 1.22f, bh * 0.66f});
    Text(b, "txtBanner", "Tile Trio", {-30, 24}, {520, 56}, 44);
    Text(b, "txtBannerLine", "New puzzles every day!", {-30, -30}, {520, 48}, 32, Color{1.0f, 0.85f, 0.45f, 1});
    GreenButton(b, "btnBannerPlay", "PLAY", {380, 4}, {230, 78}, 36);
    // The wider test mark has its centre further right to keep its left edge in place: -455 - 85 =
    // -540, against -495 - 40 = -535 for the short one.
    AdMark(b, {testMode ? -455.f : -495.f, bh / 2 - 28}, testMode);
    b->SetActive(false);
    overlay->banner = b;

    // ---- interstitial
    Node* in = FullScreen(root, "AdInterstitial");
    Node* panel = Picture(in, "panel", "UI/Popup/panel", {0, -40}, {920, 1120});
    Node* ribbon = Picture(panel, "ribbon", "UI/Popup/ribbon", {0, 540}, {880, 190});
    Text(ribbon, "txtTitle", "Sponsored", {0, 14}, {700, 100}, 64);
    Picture(panel, "logo", "UI/Menu/logo", {0, 250}, {752, 336});
    TileRow(panel, -30, 1, 6, 3);
    Text(panel, "txtPitch", "Match three, clear the board!\nA fresh puzzle every day.", {0, -220}, {780, 150}, 44, kInk);
    // Clear of the panel's bottom strip.
    GreenButton(panel, "btnInstall", "PLAY FREE", {0, -385}, {440, 150}, 56);
    AdMark(in, {testMode ? -420.f : -460.f, 880}, testMode);
    overlay->interstitialClose = CloseButton(in, {450, 870});
    // Shares its place with the close button. Refresh shows exactly one of the two, so the
    // countdown turns into the button.
    Node* wait = Picture(in, "closeWait", "UI/Common/white_rounded", {450, 870}, {96, 96});
    wait->GetComponent<engine::Image>()->color = Color{0, 0, 0, 0.55f};
    overlay->txtInterstitialWait = Text(wait, "txtWait", "2", {0, 2}, {96, 96}, 50);
    overlay->interstitialWait = wait;
    overlay->interstitial = in;

    // ---- rewarded video
    Node* rw = FullScreen(root, "AdRewarded");
    Node* rpanel = Picture(rw, "panel", "UI/Popup/panel", {0, -40}, {920, 1120});
    Node* rribbon = Picture(rpanel, "ribbon", "UI/Popup/ribbon", {0, 540}, {880, 190});
    Text(rribbon, "txtTitle", "Reward Video", {0, 14}, {700, 100}, 60);
    Picture(rpanel, "light", "UI/Popup/light_rays", {0, 220}, {620, 620});
    Picture(rpanel, "chest", "UI/Popup/chest_open", {0, 200}, {400, 380});
    TileRow(rpanel, -110, 12, 5, 17);
    Node* bar = Picture(rpanel, "progressBar", "UI/Game/star_bar_bg", {0, -280}, {653, 84});
    Node* fill = Picture(bar, "imgProgress", "UI/Game/star_bar_fill", {0, 0}, {573, 40});
    auto* fillImg = fill->GetComponent<engine::Image>();
    fillImg->fillMethod = engine::Image::FillMethod::Horizontal;
    // Starts empty; Refresh fills it from the elapsed share of the reward time.
    fillImg->SetFillAmount(0);
    overlay->imgRewardProgress = fillImg;
    overlay->txtRewardCountdown = Text(rpanel, "txtCountdown", "Reward in 5 s", {0, -370}, {760, 80}, 50, kInk);
    overlay->txtRewardHint =
        Text(rpanel, "txtHint", "Closing now gives up the reward.", {0, -450}, {760, 70}, 34, Color{0.6f, 0.3f, 0.3f, 1});
    AdMark(rw, {testMode ? -420.f : -460.f, 880}, testMode);
    // No reference is kept, because this button stays visible for the whole video: closing early
    // is allowed, and the hint text tells what it costs.
    CloseButton(rw, {450, 870});
    overlay->rewarded = rw;

    // ---- app-open card
    Node* ao = FullScreen(root, "AdAppOpen");
    // Larger than the 1080 by 1920 design size in both directions, so the background still covers
    // a canvas that is wider or taller.
    Node* card = Picture(ao, "card", "UI/Background/bg_main", {0, 0}, {1440, 2560});
    card->GetComponent<engine::Image>()->raycastTarget = false;
    Picture(ao, "logo", "UI/Menu/logo", {0, 420}, {940, 420});
    Node* apanel = Picture(ao, "panel", "UI/Popup/panel_small", {0, -180}, {920, 760});
    Text(apanel, "txtWelcome", "Welcome back!", {0, 250}, {760, 100}, 66, kInk);
    TileRow(apanel, 40, 4, 14, 20);
    Text(apanel, "txtPitch", "Your next puzzle is waiting.", {0, -140}, {760, 80}, 42, kInk);
    Node* cont = GreenButton(ao, "btnCloseAd", "CONTINUE", {0, -700}, {520, 160}, 58);
    // The green button carries the same two components as the cross of the other ads, so
    // "CONTINUE" closes the card by the same path.
    cont->AddComponent<engine::TouchArea>();
    cont->AddComponent<AdCloseButton>();
    AdMark(ao, {testMode ? -420.f : -460.f, 880}, testMode);
    overlay->appOpen = ao;
    return overlay;
}

// Uses unscaled time instead of the parameter, so an ad keeps running while game time is slowed or
// stopped.
void AdOverlay::Update(float) { SimulatedAds::Get().Tick(engine::app_time::UnscaledDeltaTime()); }

// Runs after the updates, so the screens show the state this frame's Tick has left.
void AdOverlay::LateUpdate(float) { Refresh(); }

void AdOverlay::Refresh() {
    auto& s = SimulatedAds::Get();
    // The one value that goes from the overlay to the service. It is written each frame, so a
    // changed canvas scale gets through.
    if (auto* c = GetNode()->GetComponent<engine::Canvas>()) s.screenScale = c->ScaleFactor();
    const Format f = s.FullScreenFormat();
    // Touches a node only when its state differs, so calling it each frame costs little; a
    // reference whose node is gone is skipped.
    auto show = [](const engine::WeakRef<Node>& n, bool on) {
        if (Node* node = n.Get(); node && node->ActiveSelf() != on) node->SetActive(on);
    };
    if (Node* b = banner.Get()) {
        const bool on = s.BannerOnScreen();
        // Must come before show, which makes the node active and would hide the fact that the
        // banner has just arrived.
        if (on && !b->ActiveSelf()) bannerSlide_ = 0;  // it comes: from below the edge
        show(banner, on);
        // Slides up out of the bottom edge (ease out), the room above it already made.
        if (on && bannerSlide_ >= 0) {
            // The centre moves from -h/2, just out of sight, to h/2. With h = 150 and 0.15 of 0.3
            // seconds gone, t is 0.5, the eased value 0.875 and y = -75 + 131.25 = 56.25. At t = 1
            // the counter goes to -1 and the position is left alone.
            bannerSlide_ += engine::app_time::UnscaledDeltaTime();
            const float t = std::min(1.0f, bannerSlide_ / kBannerSlideSeconds);
            const float h = b->Size().y;
            const float eased = engine::Evaluate(engine::Ease::OutCubic, t);
            b->SetLocalPosition({0, -h / 2 + h * eased, 0});
            if (t >= 1.0f) bannerSlide_ = -1;
        }
    }
    show(interstitial, f == Format::Interstitial);
    show(rewarded, f == Format::Rewarded);
    show(appOpen, f == Format::AppOpen);
    // -2 matches neither a number of seconds nor -1 for earned, so the next rewarded ad writes its
    // texts anew. shownWait_ is reset below for the same reason.
    if (f != Format::Rewarded) shownRewardLeft_ = -2;
    if (f != Format::Interstitial) shownWait_ = -1;
    if (f == Format::Interstitial) {
        const bool canClose = s.CanClose();
        show(interstitialClose, canClose);
        show(interstitialWait, !canClose);
        // Rounds up, so 1.5 seconds left shows 2. The lower bound of 1 keeps a zero from appearing
        // in the frame where the wait runs out.
        const int left = std::max(1, int(std::ceil(std::max(0.0f, s.settings.interstitialCloseDelaySeconds - s.Elapsed()))));
        if (auto* t = txtInterstitialWait.Get(); t && left != shownWait_) t->SetText(std::to_string(left));
        shownWait_ = left;
    }
    if (f == Format::Rewarded) {
        // The lower bound keeps the division below away from zero when the reward time is set to
        // 0.
        const float length = std::max(0.1f, s.settings.rewardSeconds);
        if (auto* img = imgRewardProgress.Get()) img->SetFillAmount(std::min(1.0f, s.Elapsed() / length));
        // The texts change once a second at most: build them only then.
        const int left = s.RewardEarned() ? -1 : int(std::ceil(s.RewardLeft() - 1e-4f));
        if (left != shownRewardLeft_) {
            shownRewardLeft_ = left;
            if (auto* t = txtRewardCountdown.Get())
                t->SetText(left < 0 ? std::string("Reward earned!") : "Reward in " + std::to_string(left) + " s");
            if (auto* t = txtRewardHint.Get())
                t->SetText(left < 0 ? "Close to collect your reward." : "Closing now gives up the reward.");
        }
    }
}

}  // namespace sim_ads
