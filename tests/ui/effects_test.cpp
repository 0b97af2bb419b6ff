// Screen fitting on the three reference screens (and after a resize), the attention effects
// that start once their view has shown, and the custom pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "ui/back_light_rotate_effect.h"
#include "ui/fk_ui_view.h"
#include "ui/icon_button_effect.h"
#include "ui/mouse_custom.h"
#include "ui/screen_fitting.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

class EffectsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::screen::SetSize(1080, 1920);
    }
    void TearDown() override {
        engine::screen::SetSize(1080, 1920);
        UiTest::TearDown();
    }

    /// A view that has a 0.2 s show, and counts its own completed shows.
    FKUIView* MakeView(engine::Node* parent) {
        engine::Node* n = parent->AddChild("view");
        auto* v = n->AddComponent<FKUIView>();
        v->SetShowAnimation(UIAnimationData::FromDescription(OnePart(UIAnimationKind::Show, 0.2f)));
        v->ShowBehavior.onCallback_Completed.AddListener(v->AsTarget(), [this] { ++shown; });
        return v;
    }
    int shown = 0;
};

TEST_F(EffectsTest, FittingOnTheReferenceScreens) {
    struct Case {
        int w, h;
        float match, cameraSize, backgroundScale;
    };
    const Case cases[] = {
        {1080, 1920, 0.f, 11.04f, 1.f},
        {1080, 2340, 0.f, 13.4548f, 1.f},
        {1536, 2048, 1.f, 8.28f, 1.38333f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine::screen::SetSize(c.w, c.h);
        engine::Node* cam = scene->CreateRoot("Main Camera");
        cam->AddComponent<engine::Camera>();
        cam->AddComponent<CameraFitWidth>();
        engine::Node* canvas = scene->CreateRoot("Canvas");
        auto* cv = canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<FKCanvasScaler>();
        engine::Node* bg = scene->CreateRoot("bg");
        bg->AddComponent<BackgroundFitAll>();
        Step();
        EXPECT_EQ(cv->matchWidthOrHeight, c.match);
        EXPECT_NEAR(cam->GetComponent<engine::Camera>()->orthographicSize, c.cameraSize, 1e-3f);
        EXPECT_NEAR(bg->LocalScale().x, c.backgroundScale, 1e-4f);
        EXPECT_NEAR(bg->LocalScale().y, c.backgroundScale, 1e-4f);
        for (auto* n : {cam, canvas, bg}) n->Destroy();
        Step();
    }
}

TEST_F(EffectsTest, FittingFollowsAWindowResize) {
    engine::Node* cam = scene->CreateRoot("Main Camera");
    auto* camera = cam->AddComponent<engine::Camera>();
    cam->AddComponent<CameraFitWidth>();
    engine::Node* canvas = scene->CreateRoot("Canvas");
    auto* cv = canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<FKCanvasScaler>();
    engine::Node* bg = scene->CreateRoot("bg");
    bg->AddComponent<BackgroundFitAll>();
    Step();
    EXPECT_EQ(cv->matchWidthOrHeight, 0.f);
    engine::screen::SetSize(1536, 2048);
    Step();
    EXPECT_EQ(cv->matchWidthOrHeight, 1.f);
    EXPECT_NEAR(camera->orthographicSize, 8.28f, 1e-3f);
    EXPECT_NEAR(bg->LocalScale().x, 1.38333f, 1e-4f);
    engine::screen::SetSize(1080, 1920);
    Step();
    EXPECT_NEAR(bg->LocalScale().x, 1.f, 1e-6f);  // back to 1, not left enlarged
}

TEST_F(EffectsTest, IconEffectStartsOnlyAfterItsViewHasShown) {
    engine::Node* popup = scene->CreateRoot("Popup");
    FKUIView* v = MakeView(popup);
    engine::Node* icon = v->GetNode()->AddChild("iconEffect");
    auto* fx = popup->AddComponent<IconButtonEffect>();
    fx->view = v;
    fx->iconEffect = icon;
    Step();  // Start: the effect listens
    EXPECT_FALSE(fx->Sequence().IsActive());
    v->ShowView();
    StepUntil([&] { return shown > 0; });
    EXPECT_TRUE(fx->Sequence().IsActive());
    // The effect started in the frame of the completed show, so one frame has played.
    // The pulse: five swings of 0.4 s between 1 and 1.1.
    Step(23);  // 0.4 s
    EXPECT_NEAR(icon->LocalScale().x, 1.1f, 1e-3f);
    Step(24);  // 0.8 s: back
    EXPECT_NEAR(icon->LocalScale().x, 1.0f, 1e-3f);
    Step(69);  // 1.95 s: no wobble yet
    EXPECT_EQ(icon->LocalRotation(), 0.f);
    // Then at 2 s the wobble: a rotation punch away from 0.
    Step(9);
    EXPECT_GT(std::abs(icon->LocalRotation()), 1.f);
    // Endless: still running long after.
    Step(600);
    EXPECT_TRUE(fx->Sequence().IsActive());
}

TEST_F(EffectsTest, ARepeatedShowRestartsTheIconFromItsRestingLook) {
    engine::Node* popup = scene->CreateRoot("Popup");
    FKUIView* v = MakeView(popup);
    engine::Node* icon = v->GetNode()->AddChild("iconEffect");
    auto* fx = popup->AddComponent<IconButtonEffect>();
    fx->view = v;
    fx->iconEffect = icon;
    Step();
    // The range the icon covers over two passes (forward and back, 6 s).
    auto range = [&] {
        float lo = 9, hi = -9, tilt = 0;
        for (int i = 0; i < 360; ++i) {
            Step();
            lo = std::min(lo, icon->LocalScale().x);
            hi = std::max(hi, icon->LocalScale().x);
            tilt = std::max(tilt, std::abs(icon->LocalRotation()));
        }
        return std::array<float, 3>{lo, hi, tilt};
    };
    v->ShowView();
    StepUntil([&] { return shown > 0; });
    const auto first = range();
    EXPECT_NEAR(first[0], 1.f, 1e-3f);  // the pulse comes back to the resting scale
    // The popup closes and opens again in the middle of the wobble: enlarged and tilted.
    Step(150);
    ASSERT_GT(icon->LocalScale().x, 1.05f);
    ASSERT_GT(std::abs(icon->LocalRotation()), 1.f);
    v->GetNode()->SetActive(false);
    v->ShowView();
    StepUntil([&] { return shown > 1; });
    const auto again = range();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(again[k], first[k], 1e-3f) << k;
}

TEST_F(EffectsTest, BackLightTurnsNinetyDegreesASecondAfterTheShow) {
    engine::Node* popup = scene->CreateRoot("Popup");
    FKUIView* v = MakeView(popup);
    engine::Node* light = v->GetNode()->AddChild("objBackLight");
    auto* fx = popup->AddComponent<BackLightRotateEffect>();
    fx->view = v;
    fx->objBackLight = light;
    Step();
    v->ShowView();
    StepUntil([&] { return shown > 0; });
    EXPECT_NEAR(light->LocalRotation(), 1.5f, 1e-3f);  // started in the frame of the show's end
    Step(59);
    EXPECT_NEAR(light->LocalRotation(), 90.f, 0.5f);
    Step(60 * 3);
    EXPECT_NEAR(light->LocalRotation(), 360.f, 1.f);
    // Hiding the view does not stop it.
    v->GetNode()->SetActive(false);
    Step(60);
    EXPECT_NEAR(light->LocalRotation(), 450.f, 1.5f);
}

TEST_F(EffectsTest, ADestroyedEffectRemovesOnlyItsOwnListener) {
    engine::Node* popup = scene->CreateRoot("Popup");
    FKUIView* v = MakeView(popup);
    engine::Node* fxNode = popup->AddChild("fx");
    auto* fx = fxNode->AddComponent<BackLightRotateEffect>();
    fx->view = v;
    fx->objBackLight = v->GetNode();
    Step();
    EXPECT_EQ(v->ShowBehavior.onCallback_Completed.Count(), 2u);
    fxNode->Destroy();
    Step();
    EXPECT_EQ(v->ShowBehavior.onCallback_Completed.Count(), 1u);
    v->ShowView();
    StepUntil([&] { return shown > 0; });
    EXPECT_EQ(shown, 1);  // the popup's own listener still runs
}

TEST_F(EffectsTest, CustomPointerFollowsTheFingerWithItsOffset) {
    engine::Node* cam = scene->CreateRoot("Main Camera");
    auto* camera = cam->AddComponent<engine::Camera>();
    engine::Node* pointer = scene->CreateRoot("MouseCustom");
    pointer->AddComponent<engine::SpriteRenderer>();
    auto* m = pointer->AddComponent<MouseCustom>();
    Step();
    EXPECT_NE(m->mouse.Get(), nullptr);
    engine::GetInput().Move({540, 960});
    engine::GetInput().Press({540, 960});
    Step();
    const engine::Vec3 centre = camera->ReferenceToWorldPoint({540, 960});
    EXPECT_NEAR(pointer->WorldPosition().x, centre.x + 0.4f, 1e-4f);
    EXPECT_NEAR(pointer->WorldPosition().y, centre.y - 0.4f, 1e-4f);
    EXPECT_EQ(pointer->WorldPosition().z, 0.f);
    engine::GetInput().Release({540, 960});
}

}  // namespace
}  // namespace ui_test
