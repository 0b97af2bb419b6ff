// The scroll view: a grid of 1000 items in a frame, driven through the app's input and frame
// loop. Cells exist only on screen and are re-bound as they scroll; drags, flicks, rubber band,
// the wheel, clipping of touches.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/render_hooks.h"
#include "engine/renderer.h"
#include "engine/window.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/fk_ui_button.h"
#include "ui/scroll_view.h"
#include "ui_fixture.h"

namespace {

using engine::Node;
using engine::Vec2;

// A frame 800 x 1000 in the middle of the screen: 4 columns of 180 x 200 cells, 20 apart.
// Reference pixels: the frame spans x 140..940, y 460..1460 (origin top left).
class ScrollViewTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Touches are picked through the renderer, as in the game, so masks and order count.
        auto made = engine::Window::Create(true);
        ASSERT_TRUE(made.window) << made.error;
        window = std::move(made.window);
        engine::InstallRenderHooks(engine::App::Get(), engine::GetInput(), window.get(), &renderer);
        scene->CreateRoot("Main Camera")->AddComponent<engine::Camera>();
        Node* canvasNode = scene->CreateRoot("Canvas");
        canvasNode->AddComponent<engine::Canvas>()->Refresh();
        Node* templ = canvasNode->AddChild("cellTemplate");
        templ->SetSize({180, 200});
        templ->AddComponent<engine::Image>()->raycastTarget = true;
        auto* b = templ->AddComponent<FKUIButton>();
        b->UseOnPointerClick = true;
        b->BlockAllButtonClicks = false;
        templ->AddChild("label")->AddComponent<engine::TextLabel>();

        Node* frame = canvasNode->AddChild("scrollLevels");
        frame->SetSize({800, 1000});
        view = frame->AddComponent<ScrollView>();
        view->columns = 4;
        view->cellSize = {180, 200};
        view->spacing = {20, 20};
        view->paddingTop = 20;
        view->paddingBottom = 20;
        view->SetCellTemplate(templ);
        view->SetBinder([this](Node* cell, int index) {
            ++binds;
            cell->SetName("Cell" + std::to_string(index + 1));
            cell->Find("label")->GetComponent<engine::TextLabel>()->SetText(std::to_string(index + 1));
            auto* btn = cell->GetComponent<FKUIButton>();
            btn->OnPointerClickCallBack_Start.RemoveAllListeners();
            btn->OnPointerClickCallBack_Start.AddListener([this, index] { tapped.push_back(index); });
        });
        view->SetItemCount(1000);
        Step();
    }

    void TearDown() override {
        UiTest::TearDown();
        engine::InstallRenderHooks(engine::App::Get(), engine::GetInput(), nullptr, nullptr);
    }

    // The items whose cells are active, checked against the cells' own labels.
    std::set<int> ShownItems() {
        std::set<int> shown;
        for (auto& c : view->Content()->Children()) {
            if (!c->ActiveSelf()) continue;
            const int item = std::stoi(c->Find("label")->GetComponent<engine::TextLabel>()->Text()) - 1;
            EXPECT_EQ(view->CellOfItem(item), c.get());
            shown.insert(item);
        }
        return shown;
    }
    // The items whose rows overlap the frame at the view's position.
    std::set<int> ExpectedItems() const {
        std::set<int> items;
        const float top = view->Position() - 20;
        for (int row = 0; row < 250; ++row) {
            const float y0 = float(row) * 220, y1 = y0 + 200;
            if (y1 > top && y0 < top + 1000)
                for (int c = 0; c < 4; ++c) items.insert(row * 4 + c);
        }
        return items;
    }
    // Drags the finger from y0 to y1 at x = 540 over the given frames, one move a frame.
    void Drag(float y0, float y1, int frames, bool release = true) {
        auto& in = engine::GetInput();
        in.Press({540, y0});
        for (int i = 1; i <= frames; ++i) {
            in.Move({540, y0 + (y1 - y0) * float(i) / float(frames)});
            Step();
        }
        if (release) in.Release({540, y1});
    }

    std::unique_ptr<engine::Window> window;
    engine::Renderer renderer;
    ScrollView* view = nullptr;
    int binds = 0;
    std::vector<int> tapped;
};

TEST_F(ScrollViewTest, OnlyTheCellsOnScreenExist) {
    EXPECT_EQ(view->MaxPosition(), 20 + 250 * 200 + 249 * 20 + 20 - 1000);
    EXPECT_EQ(ShownItems(), ExpectedItems());
    EXPECT_EQ(view->FirstVisibleItem(), 0);
    EXPECT_EQ(view->LastVisibleItem(), 19);  // rows 0..4: the fifth shows its top 100 units
    // Never more cells than the frame can show at once, however far it scrolls.
    const int most = (1000 / 220 + 2) * 4;
    for (float p : {0.f, 110.f, 5000.f, 25000.f, view->MaxPosition()}) {
        view->SetPosition(p);
        Step();
        EXPECT_EQ(ShownItems(), ExpectedItems()) << "at " << p;
        EXPECT_LE(view->CellCount(), most);
    }
    EXPECT_EQ(view->LastVisibleItem(), 999);
}

TEST_F(ScrollViewTest, ScrollingRebindsOnlyTheCellsThatEnter) {
    binds = 0;
    // One row's pitch down: the top row leaves, one row enters.
    view->SetPosition(220);
    Step();
    EXPECT_EQ(binds, 4);
    EXPECT_EQ(view->FirstVisibleItem(), 4);
    // No frame without motion binds anything.
    binds = 0;
    Step(10);
    EXPECT_EQ(binds, 0);
    // Top to bottom in small steps: a screen's worth of cells with a partial row at each end
    // is made once, and then only re-bound.
    view->SetPosition(110);
    Step();
    const int made = view->CellCount();
    EXPECT_EQ(made, 24);
    for (float p = 0; p <= view->MaxPosition(); p += 37) {
        view->SetPosition(p);
        Step();
        ASSERT_EQ(ShownItems(), ExpectedItems()) << "at " << p;
    }
    EXPECT_EQ(view->CellCount(), made);
}

TEST_F(ScrollViewTest, ADragMovesTheContentWithTheFinger) {
    Drag(1300, 900, 10, false);
    // The drag starts at the threshold but follows the finger from where it went down.
    EXPECT_NEAR(view->Position(), 400, 0.01);
    EXPECT_TRUE(view->IsDragging());
    engine::GetInput().Move({540, 1100});
    Step();
    EXPECT_NEAR(view->Position(), 200, 0.01);
    // Held still before lifting: no flick.
    Step(60);
    engine::GetInput().Release({540, 1100});
    Step(60);
    EXPECT_NEAR(view->Position(), 200, 0.5);
}

TEST_F(ScrollViewTest, AFlickCoastsAndSlowsDown) {
    Drag(1400, 800, 6);  // 600 units in 0.1 s
    const float released = view->Position();
    EXPECT_GT(view->Velocity(), 1500);
    Step();
    const float v1 = view->Velocity();
    EXPECT_GT(view->Position(), released);
    // The speed decays by the deceleration rate each second.
    Step(60);
    EXPECT_NEAR(view->Velocity(), v1 * std::pow(view->decelerationRate, 1.0f), v1 * 0.02f);
    const int frames = StepUntil([&] { return !view->IsMoving(); }, 600);
    EXPECT_GT(frames, 0) << "the content never came to rest";
    EXPECT_GT(view->Position(), released + 1000);
    EXPECT_EQ(ShownItems(), ExpectedItems());
}

TEST_F(ScrollViewTest, PulledPastAnEndItStretchesAndSpringsBack) {
    struct Case {
        const char* what;
        float start;
        float dragFrom, dragTo;
        bool atEnd;
    };
    const Case cases[] = {
        {"top", 0, 800, 1400, false},
        {"end", -1, 1400, 800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float bound = c.atEnd ? view->MaxPosition() : 0.f;
        view->SetPosition(c.start < 0 ? view->MaxPosition() : c.start);
        Step();
        Drag(c.dragFrom, c.dragTo, 10, false);
        const float over = std::fabs(view->Position() - bound);
        // Pulled 600 units, the content follows less than half of it, and never a frame's height.
        EXPECT_GT(over, 50);
        EXPECT_LT(over, 300);
        engine::GetInput().Release({540, c.dragTo});
        // Springs back within the elasticity's few time constants, and rests exactly at the end.
        const int frames = StepUntil([&] { return !view->IsMoving(); }, 120);
        EXPECT_GT(frames, 0);
        EXPECT_LT(frames, 60);
        EXPECT_EQ(view->Position(), bound);
        EXPECT_EQ(ShownItems(), ExpectedItems());
    }
}

TEST_F(ScrollViewTest, ATapOnACellIsATapAndADragStartingOnACellIsNot) {
    // The first cell's centre: frame top 460 + padding 20 + 100; x 140 + 90.
    const Vec2 cell{230, 580};
    auto& in = engine::GetInput();
    in.Press(cell);
    in.Move({cell.x + 4, cell.y - 6});  // a shaking finger stays a tap
    Step();
    in.Release({cell.x + 4, cell.y - 6});
    Step();
    EXPECT_EQ(tapped, std::vector<int>{0});
    tapped.clear();
    Step(30);
    in.Press(cell);
    in.Move({cell.x, cell.y - 150});
    Step();
    in.Release({cell.x, cell.y - 150});
    Step(60);
    EXPECT_TRUE(tapped.empty()) << "a drag pressed the cell it started on";
    EXPECT_GT(view->Position(), 100);
}

TEST_F(ScrollViewTest, CellsOutsideTheFrameTakeNoTouches) {
    // The fifth row shows only its top half inside the frame; below the frame's edge it is cut.
    view->SetPosition(0);
    Step();
    engine::Node* row5 = view->CellOfItem(16);
    ASSERT_NE(row5, nullptr);
    EXPECT_EQ(engine::GetInput().Pick({230, 1440})->GetNode(), row5);  // inside, above the edge
    const auto* below = engine::GetInput().Pick({230, 1500});
    EXPECT_TRUE(below == nullptr || below->GetNode() != row5);
}

TEST_F(ScrollViewTest, TheWheelAndTheScrollCommandMoveAtOnceAndStopAtTheEnds) {
    engine::GetInput().Wheel({540, 900}, -2);  // two notches towards the user: down the list
    EXPECT_EQ(view->Position(), 2 * engine::kWheelStep);
    view->OnScroll(-10000);
    EXPECT_EQ(view->Position(), 0);
    view->OnScroll(1e6f);
    EXPECT_EQ(view->Position(), view->MaxPosition());
    Step();
    EXPECT_EQ(view->LastVisibleItem(), 999);
    EXPECT_EQ(ShownItems(), ExpectedItems());
    EXPECT_FALSE(view->IsMoving());
}

TEST_F(ScrollViewTest, AChangedListIsBoundAnewAndThePositionKeptInRange) {
    view->SetPosition(view->MaxPosition());
    Step();
    view->SetItemCount(10);  // three rows fit the frame: nothing to scroll
    Step();
    EXPECT_EQ(view->MaxPosition(), 0);
    EXPECT_EQ(view->Position(), 0);
    EXPECT_EQ(ShownItems(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    view->SetItemCount(0);
    Step();
    EXPECT_TRUE(ShownItems().empty());
    EXPECT_EQ(view->FirstVisibleItem(), -1);
    binds = 0;
    view->SetItemCount(1000);
    Step();
    EXPECT_EQ(binds, 20);
}

}  // namespace

namespace {

TEST_F(ScrollViewTest, ACopiedViewMakesItsOwnCellsInTheCopiedContent) {
    view->SetPosition(5000);
    Step();
    engine::Node* copyNode = view->GetNode()->Clone(view->GetNode()->Parent());
    Step();
    auto* copy = copyNode->GetComponent<ScrollView>();
    ASSERT_NE(copy, nullptr);
    int contents = 0;
    for (auto& c : copyNode->Children()) contents += c->Name() == "Content";
    EXPECT_EQ(contents, 1);
    // The copy starts at the top with its own cells; none of the original's copied cells stay.
    EXPECT_EQ(copy->FirstVisibleItem(), 0);
    int active = 0;
    for (auto& c : copy->Content()->Children()) active += c->ActiveSelf() && !c->IsDestroyed();
    EXPECT_EQ(active, copy->ActiveCellCount());
    EXPECT_EQ(copy->ActiveCellCount(), 20);
    EXPECT_EQ(view->FirstVisibleItem(), 5000 / 220 * 4);
}

}  // namespace

namespace {

TEST_F(ScrollViewTest, CellsDrawOnlyInsideTheFrame) {
    // The fifth row (items 16..19) spans rows 1360..1560 of the screen; the frame ends at 1460.
    view->SetPosition(0);
    Step();
    renderer.SetTarget(window->GetRenderer());
    renderer.Draw(engine::App::Get().Scenes());
    auto lit = [&](int x, int y) {
        const SDL_Color c = renderer.ReadPixel(x, y);
        return int(c.r) + c.g + c.b > 600;
    };
    EXPECT_TRUE(lit(230, 1440)) << "the cell is not drawn inside the frame";
    EXPECT_FALSE(lit(230, 1480)) << "the cell is drawn below the frame";
    renderer.SetTarget(nullptr);
}

}  // namespace
