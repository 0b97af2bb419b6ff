#pragma once
// LevelPopup: the level select, a level map over most of the screen. A scrolling grid of all
// 1000 levels (only the cells on screen exist, re-bound as it scrolls), opened with the level
// to play next in the middle, the stars earned out of 3000, and a close button. Choosing an
// open level closes the panel and plays it; a locked one shakes and says so.
//
// The grid's list is built once per scene, half a second after the grid first shows; the
// panel, the grid's frame and the star total show at once, so the popup never looks empty.
#include <vector>

#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "menu/item_level.h"
#include "ui/layout.h"
#include "ui/layout_nodes.h"
#include "ui/popup.h"

namespace engine {
class TextLabel;
}
class FKUIButton;
class FKUIView;
class ScrollView;

/// One item of the grid: one level.
struct MyGridItemModel {
    InfoLevel infoLevel;
};

/// The game's side of the grid: the list of levels and the filling of a cell.
class BasicGridAdapter : public engine::ComponentBase<BasicGridAdapter> {
public:
    /// Seconds after the grid first shows before its list is built.
    static constexpr float kBuildDelay = 0.5f;

    engine::WeakRef<ScrollView> grid;
    std::vector<MyGridItemModel> data;

    void Start() override;
    bool WantsUpdate() const override { return false; }
    /// Fills the cell bound to an item (the cell's "itemLevelView" child draws it).
    void UpdateCellViewsHolder(engine::Node* cell, int index);
    /// True once the list has been built.
    bool IsBuilt() const { return built_; }
    /// Scrolls the grid so that the level to play next is in the middle of the frame.
    void ScrollToCurrentLevel();

private:
    engine::Routine BuildList(int count);
    bool built_ = false;
};

class LevelPopup : public PopupBase<LevelPopup> {
public:
    /// Reference pixels the layout leaves free above the title (a 9:16 phone's status bar and
    /// notch), and the most the panel moves down for a deeper inset (the room above the banner).
    static constexpr float kTopClearPx = 115.0f;
    static constexpr float kMostDownPx = 90.0f;
    enum class LEVELPOPUP_ACTION_TYPE { SelectLevel = 0, Close = 1 };


    engine::WeakRef<FKUIButton> btnClose;
    engine::WeakRef<FKUIView> popup;
    engine::WeakRef<engine::TextLabel> txtCounStar;
    engine::WeakRef<engine::Node> iconStar;
    engine::WeakRef<BasicGridAdapter> adapter;
    LEVELPOPUP_ACTION_TYPE typeAction = LEVELPOPUP_ACTION_TYPE::Close;
    InfoLevel infoLevelSelect;

    std::string_view PopupName() const override { return "LevelPopup"; }
    void Bind(const Layout& layout) override;
    /// The nodes of the popup's layout, each named once with where it goes (ui/layout_nodes.h).
    static std::span<const NodeBind<LevelPopup>> LayoutBinds();
    bool WantsUpdate() const override { return false; }
    void OnDestroy() override { timeline_.Kill(); }

    void ShowLevelPopup();
    void SelectLevel(InfoLevel info);
    void TouchClose();

    /// The grid (tests, automation).
    ScrollView* Grid() const;

private:
    void InitViews();
    // "1998/3000" beside its star icon, the two centred together.
    void ShowStarTotal();
    // Moves the panel down when the device covers more of the top than the layout leaves free.
    void KeepClearOfTheNotch();
    void HidePopup_Finished();
    engine::SequenceHandle timeline_;
    int starFontSize_ = 0;  // the star total's size in the layout
    float popupY_ = 0;      // the panel's place in the layout
    // The grid and its cell template, as the layout's table binds them.
    engine::WeakRef<ScrollView> grid_;
    engine::WeakRef<engine::Node> cellTemplate_;
    engine::WeakRef<ItemLevel> cellItem_;
};
