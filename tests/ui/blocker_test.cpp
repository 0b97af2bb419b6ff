// The popups' full-screen lock: while a blocker is up, taps reach nothing below it — neither
// the buttons drawn under it, nor the board's tiles, nor a handler on one of its own parents —
// and once it drops they act again. Picking goes through the renderer, as in the game, so
// "below" means drawn earlier.
#include <gtest/gtest.h>

#include "engine/blocker.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/render_hooks.h"
#include "engine/renderer.h"
#include "engine/window.h"
#include "ui/fk_ui_button.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

size_t TouchAreasOn(const engine::Node* n) {
    size_t count = 0;
    for (auto& c : n->Components()) count += dynamic_cast<engine::TouchArea*>(c.get()) != nullptr;
    return count;
}

/// Counts the pointer events that reach its node.
struct TouchProbe : engine::ComponentBase<TouchProbe>, engine::PointerHandler {
    int downs = 0, ups = 0, clicks = 0;
    void OnPointerDown(engine::Vec2) override { ++downs; }
    void OnPointerUp(engine::Vec2) override { ++ups; }
    void OnPointerClick(engine::Vec2) override { ++clicks; }
    bool WantsUpdate() const override { return false; }
};

constexpr engine::Vec2 kCentre{540, 960};

class BlockerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto made = engine::Window::Create(true);
        ASSERT_TRUE(made.window) << made.error;
        window = std::move(made.window);
        engine::InstallRenderHooks(engine::App::Get(), engine::GetInput(), window.get(), &renderer);
        scene->CreateRoot("Main Camera")->AddComponent<engine::Camera>();
        canvas = scene->CreateRoot("Canvas");
        canvas->AddComponent<engine::Canvas>()->Refresh();
    }
    void TearDown() override {
        UiTest::TearDown();
        engine::InstallRenderHooks(engine::App::Get(), engine::GetInput(), nullptr, nullptr);
    }

    /// A button in the middle of the screen that counts its completed clicks.
    FKUIButton* MakeButton(engine::Node* parent) {
        engine::Node* n = parent->AddChild("btnPlay");
        n->SetSize({300, 150});
        n->AddComponent<engine::Image>()->color = engine::Color::White();
        auto* b = n->AddComponent<FKUIButton>();
        b->UseOnPointerClick = true;
        b->OnPointerClick_FKUIButtonBehavior.uiAnimationData =
            UIAnimationData::FromDescription(OnePart(UIAnimationKind::Punch, 0.1f));
        b->OnPointerClickCallBack_Start.AddListener([this] { ++buttonStarts; });
        return b;
    }
    /// A board tile under the middle of the screen.
    TouchProbe* MakeTile() {
        engine::Node* n = scene->CreateRoot("ItemTile");
        n->AddComponent<engine::TouchArea>(engine::Vec2{1, 1});
        return n->AddComponent<TouchProbe>();
    }
    void Tap(engine::Vec2 p = kCentre) {
        engine::GetInput().Press(p);
        engine::GetInput().Release(p);
    }

    std::unique_ptr<engine::Window> window;
    engine::Renderer renderer;
    engine::Node* canvas = nullptr;
    int buttonStarts = 0;
};

TEST_F(BlockerTest, NothingBelowTheLockHearsATapUntilItDrops) {
    FKUIButton* button = MakeButton(canvas);
    TouchProbe* tile = MakeTile();
    engine::Node* lock = canvas->AddChild("lockGroup");
    engine::Image* img = engine::AddBlocker(lock);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->color.a, 0.f);  // invisible
    Step();
    for (engine::Vec2 p : {kCentre, engine::Vec2{20, 20}, engine::Vec2{1060, 1900}}) {
        Tap(p);
        EXPECT_EQ(engine::GetInput().Pick(p), lock->GetComponent<engine::TouchArea>());
    }
    Step(30);
    EXPECT_EQ(buttonStarts, 0);
    EXPECT_EQ(tile->downs + tile->ups + tile->clicks, 0);

    lock->SetActive(false);  // the popup waits for input
    Step();
    Tap();
    EXPECT_EQ(buttonStarts, 1);
    EXPECT_EQ(button->Interactable(), false);  // pressed
    Step(30);
    // With the button out of the way the tile is reached too.
    button->GetNode()->SetActive(false);
    Tap();
    EXPECT_EQ(tile->clicks, 1);
}

TEST_F(BlockerTest, ATapOnTheLockDoesNotClimbToAHandlerAboveIt) {
    // A popup whose background reacts to taps, with its lock as a child.
    engine::Node* popup = canvas->AddChild("Popup");
    popup->SetSize({1080, 1920});
    popup->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 0.5f};
    popup->AddComponent<engine::TouchArea>();
    auto* background = popup->AddComponent<TouchProbe>();
    engine::AddBlocker(popup->AddChild("lockGroup"));
    Step();
    Tap();
    EXPECT_EQ(background->downs + background->ups + background->clicks, 0);
}

TEST_F(BlockerTest, ALockAddedWhileHiddenBlocksOnceShown) {
    FKUIButton* button = MakeButton(canvas);
    engine::Node* lock = canvas->AddChild("lockGroup");
    lock->SetActive(false);
    engine::AddBlocker(lock);
    EXPECT_NE(lock->GetComponent<engine::TouchArea>(), nullptr);
    EXPECT_EQ(TouchAreasOn(lock), 1u);
    Step();
    Tap();
    EXPECT_EQ(buttonStarts, 1);  // hidden: no lock yet
    Step(30);
    lock->SetActive(true);
    EXPECT_EQ(TouchAreasOn(lock), 1u);  // Awake added no second one
    Step();
    Tap();
    EXPECT_EQ(buttonStarts, 1);
    EXPECT_TRUE(button->Interactable());
}

}  // namespace
}  // namespace ui_test
