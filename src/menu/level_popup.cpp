/*
 * Fills the level grid and runs the panel around it. Bind prepares the cell template and attaches
 * BasicGridAdapter, which waits kBuildDelay, builds the list of levels and then fills cells as the
 * ScrollView asks for them. Each opening resets the panel, refreshes the star total and scrolls to
 * the level to play next. A tapped level travels from ItemLevel::onPick to SelectLevel, which
 * closes the panel; HidePopup_Finished then loads the play scene.
 */
#include "screen/play_scene.h"
#include "menu/level_popup.h"

#include <algorithm>

#include <fmt/format.h>

#include "data/config.h"
#include "engine/app.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "engine/tween_manager.h"
#include "menu/menu_ads.h"
#include "ui/view_parts.h"
#include "ui/fk_ui_view.h"
#include "ui/layout.h"
#include "ui/scroll_view.h"

using view_parts::Hide;
using view_parts::NodeOf;
using view_parts::OnClick;
using view_parts::ShowPart;

// ---------------------------------------------------------------- BasicGridAdapter

void BasicGridAdapter::Start() {
    // The binder is in place before any item exists, and the count stays at zero until BuildList
    // has filled data.
    if (ScrollView* g = grid.Get()) {
        g->SetBinder([this](engine::Node* cell, int index) { UpdateCellViewsHolder(cell, index); });
        g->SetItemCount(0);
    }
    StartRoutine(BuildList(Config::MAX_LEVEL));
}

engine::Routine BasicGridAdapter::BuildList(int count) {
    co_await engine::WaitSeconds{kBuildDelay};
    data.clear();
    data.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        MyGridItemModel model;
        model.infoLevel.level = i + 1;
        // Indices start at 0 and levels at 1, so index 36 holds level 37. The stars are copied
        // here once; a later change in Config does not reach this list.
        model.infoLevel.star = Config::LevelStar(i + 1);
        data.push_back(model);
    }
    // Set before the scroll below, because ScrollToCurrentLevel returns at once while built_ is
    // false.
    built_ = true;
    if (ScrollView* g = grid.Get()) {
        g->SetItemCount(int(data.size()));
        ScrollToCurrentLevel();
    }
}

void BasicGridAdapter::ScrollToCurrentLevel() {
    ScrollView* g = grid.Get();
    // Until the list is built data is empty, and the clamp below would get an upper bound of 0
    // under its lower bound of 1.
    if (!g || !built_) return;
    // The next level to play; once every level is won that is the last one.
    const int current = std::clamp(Config::currLevel, 1, int(data.size()));
    g->ScrollToItemCentered(current - 1);
}

void BasicGridAdapter::UpdateCellViewsHolder(engine::Node* cell, int index) {
    if (index < 0 || size_t(index) >= data.size()) return;
    // Named by its level, so that a script can tap "Level37".
    char name[16];
    // "Level" and the ten digits of the largest int make 15 characters, which with the terminator
    // fill the buffer exactly.
    auto r = fmt::format_to_n(name, sizeof name - 1, "Level{}", index + 1);
    *r.out = '\0';
    cell->SetName(name);
    engine::Node* view = cell->Find("itemLevelView");
    ItemLevel* item = view ? view->GetComponent<ItemLevel>() : nullptr;
    if (!item) {
        engine::log::Err("LevelPopup", "a level cell has no itemLevelView with an ItemLevel");
        return;
    }
    item->SetInitItemLevel(data[size_t(index)].infoLevel);
}

// ---------------------------------------------------------------- LevelPopup


std::span<const NodeBind<LevelPopup>> LevelPopup::LayoutBinds() {
    using P = LevelPopup;
    // The itemLevelView row stands before the IntoPart rows because it sets cellItem_, whose
    // fields they fill.
    static constexpr NodeBind<P> kNodes[] = {
        Blocker<P>("lockGroup"),
        Into<&P::popup>("popup"),
        Into<&P::btnClose>("btnClose"),
        Into<&P::txtCounStar>("txtCounStar"),
        Into<&P::iconStar>("iconStar"),
        Checked<P>("starTotal"),
        // The grid: four columns of level cells cloned from the cell template.
        {"scrollLevels",
         [](P& p, const Layout& l, std::string_view n) {
             auto* grid = l.Find(n)->AddComponent<ScrollView>();
             // Four cells of 200 and three gaps of 24 make a row 872 wide; rows repeat every 246.
             grid->columns = 4;
             grid->cellSize = {200, 222};
             grid->spacing = {24, 24};
             grid->paddingTop = 18;
             grid->paddingBottom = 18;
             p.grid_ = grid;
         }},
        Into<&P::cellTemplate_>("cellTemplate"),
        // The cell's picture is its button too.
        {"cellTemplate/itemLevelView",
         [](P& p, const Layout& l, std::string_view n) {
             auto* item = l.Find(n)->AddComponent<ItemLevel>();
             item->imgCell = l.Get<engine::Image>(n);
             item->btnLevel = l.Get<FKUIButton>(n);
             p.cellItem_ = item;
         }},
        IntoPart<&P::cellItem_, &ItemLevel::txtLevel>("cellTemplate/itemLevelView/txtLevel"),
        IntoPart<&P::cellItem_, &ItemLevel::iconLock>("cellTemplate/itemLevelView/iconLock"),
        IntoPartAt<&P::cellItem_, &ItemLevel::listStars, 0>("cellTemplate/itemLevelView/star1"),
        IntoPartAt<&P::cellItem_, &ItemLevel::listStars, 1>("cellTemplate/itemLevelView/star2"),
        IntoPartAt<&P::cellItem_, &ItemLevel::listStars, 2>("cellTemplate/itemLevelView/star3"),
        IntoPart<&P::cellItem_, &ItemLevel::txtLockLevel>("cellTemplate/itemLevelView/iconLock/txtLockLevel"),
        IntoPart<&P::cellItem_, &ItemLevel::objCurrent>("cellTemplate/itemLevelView/objCurrent")};
    return kNodes;
}

void LevelPopup::Bind(const Layout&) {
    // The layout's own position and font size are kept here, before any opening changes them, so
    // later adjustments start from the same values each time.
    if (engine::Node* panel = NodeOf(popup)) popupY_ = panel->LocalPosition().y;
    if (engine::TextLabel* t = txtCounStar.Get()) starFontSize_ = t->FontSize();

    ScrollView* grid = grid_.Get();
    // The handler goes on the template before the grid receives it, so that clones carry it. It
    // holds the popup weakly, and a tap does nothing once the popup is gone.
    if (ItemLevel* item = cellItem_.Get())
        item->onPick = [self = engine::WeakRef<LevelPopup>(this)](InfoLevel info) {
            if (LevelPopup* list = self.Get()) list->SelectLevel(info);
        };
    grid->SetCellTemplate(cellTemplate_.Get());
    auto* a = grid->GetNode()->AddComponent<BasicGridAdapter>();
    // The adapter's Start reads grid, so it must be set by then.
    a->grid = grid;
    adapter = a;

    const engine::TargetRef me = AsTarget();
    OnClick(btnClose, me, [this] { TouchClose(); });
}

ScrollView* LevelPopup::Grid() const {
    BasicGridAdapter* a = adapter.Get();
    return a ? a->grid.Get() : nullptr;
}

void LevelPopup::ShowLevelPopup() {
    BeginOpen();
    InitViews();
}

void LevelPopup::InitViews() {
    typeAction = LEVELPOPUP_ACTION_TYPE::Close;
    SetLocked(false);
    Hide(NodeOf(popup));
    Hide(NodeOf(btnClose));
    ShowStarTotal();
    KeepClearOfTheNotch();
    // Every opening shows the level to play next (the first opening once the list is built).
    if (BasicGridAdapter* a = adapter.Get()) a->ScrollToCurrentLevel();
    // A quick reopening must not leave the earlier opening's callbacks to run beside the new ones.
    timeline_.Kill();
    timeline_ = engine::Tweens().CreateSequence(AsTarget());
    timeline_.InsertCallback(0.01f, [this] { ShowPart(NodeOf(popup)); });
    timeline_.InsertCallback(0.4f, [this] { ShowPart(NodeOf(btnClose)); });
}

void LevelPopup::KeepClearOfTheNotch() {
    FKUIView* view = popup.Get();
    if (!view) return;
    // The layout keeps its title kTopClearPx under the top edge; a deeper inset (the browser's
    // safe area on a phone with a tall notch) moves the panel down, as far as the room above the
    // banner allows.
    const float inset = float(engine::screen::SafeTop()) * engine::ReferenceScale();
    // An inset of 100 moves nothing, 150 moves the panel down 35, and 250 is held to 90.
    const float down = std::clamp(inset - kTopClearPx, 0.0f, kMostDownPx);
    const engine::Vec3 at = view->StartPosition();
    // Measured from popupY_ rather than the present position, so repeated openings do not push the
    // panel further down.
    view->MoveStartPosition({at.x, popupY_ - down, at.z});
}

void LevelPopup::ShowStarTotal() {
    engine::TextLabel* text = txtCounStar.Get();
    engine::Node* icon = iconStar.Get();
    if (!text) return;
    // Three stars for each of the 1000 levels.
    text->SetText(fmt::format("{}/{}", Config::GetCountStars(), 3000));
    engine::Node* label = text->GetNode();
    engine::Node* group = label->Parent();
    if (!icon || !group) return;
    // The icon and the number stand side by side as one group centred in its frame; a number
    // too long for the frame takes a smaller size.
    constexpr float kGap = 12.0f;
    const float iconWidth = icon->Size().x;
    label->SetSize({group->Size().x - iconWidth - kGap, label->Size().y});
    // The label's width is set first because the text is fitted to it, and the text is measured
    // only afterwards, at its final size.
    text->FitFontSize(starFontSize_);
    const float textWidth = std::min(text->PreferredSize().x, label->Size().x);
    // With an icon of 48 and a text of 140 the group is 200 wide and left is -100: the icon's
    // centre lands at -76 and the label's at 30.
    const float left = -0.5f * (iconWidth + kGap + textWidth);
    const engine::Vec3 i = icon->LocalPosition(), t = label->LocalPosition();
    icon->SetLocalPosition({left + 0.5f * iconWidth, i.y, i.z});
    label->SetLocalPosition({left + iconWidth + kGap + 0.5f * textWidth, t.y, t.z});
}

void LevelPopup::SelectLevel(InfoLevel info) {
    // The choice is stored before closing starts, since HidePopup_Finished reads both fields when
    // the panel has closed.
    infoLevelSelect = info;
    typeAction = LEVELPOPUP_ACTION_TYPE::SelectLevel;
    ClosePanel(popup.Get(), [this] { HidePopup_Finished(); });
}

void LevelPopup::TouchClose() {
    typeAction = LEVELPOPUP_ACTION_TYPE::Close;
    ClosePanel(popup.Get(), [this] { HidePopup_Finished(); });
}

void LevelPopup::HidePopup_Finished() {
    // A plain close ends here and leaves the player in the menu.
    if (typeAction != LEVELPOPUP_ACTION_TYPE::SelectLevel) return;
    // The scene load follows at once, without waiting for any result from the ad request.
    menu_ads::ShowInterstitial();
    engine::App::Get().Scenes().LoadScene(play_scene::kName, play_scene::Arguments{infoLevelSelect.level});
}
