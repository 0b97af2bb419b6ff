// The texts the game shows: amounts written the game's way (thousands separators, badges capped
// at "999+"), the largest balance and booster count fitting their counters on the menu, the game
// screen, the wheel and the shop, and no text anywhere with a doubled, leading or trailing blank.
#include <climits>

#include "engine/text_label.h"
#include "menu/menu_fixture.h"
#include "screen/play_scene.h"
#include "ui/number_text.h"
#include "ui/popup_host.h"

namespace menu_test {
namespace {

TEST(NumberText, GroupsThousandsAndCapsBadges) {
    const std::pair<long long, const char*> grouped[] = {
        {0, "0"},         {7, "7"},           {999, "999"},         {1000, "1,000"},
        {10000, "10,000"}, {123456, "123,456"}, {1000000, "1,000,000"}, {INT_MAX, "2,147,483,647"},
        {-1234, "-1,234"}, {LLONG_MIN, "-9,223,372,036,854,775,808"}};
    for (auto [n, text] : grouped) EXPECT_EQ(number_text::Grouped(n), text) << n;
    const std::pair<int, const char*> badges[] = {{0, "0"}, {9, "9"}, {999, "999"}, {1000, "999+"}, {INT_MAX, "999+"}};
    for (auto [n, text] : badges) EXPECT_EQ(number_text::Badge(n), text) << n;
}

class ShownText : public MenuFixture {
protected:
    // Every text label of the scene, shown or not (the popups wait in the tree).
    static std::vector<engine::TextLabel*> Labels() {
        std::vector<engine::TextLabel*> out;
        engine::Scene* scene = engine::App::Get().Scenes().Active();
        if (!scene) return out;
        for (const auto& root : scene->Roots()) root->GetComponentsInChildren<engine::TextLabel>(out, true);
        return out;
    }
    static std::string PathOf(const engine::Node* n) {
        std::string p = n->Name();
        for (const engine::Node* up = n->Parent(); up; up = up->Parent()) p = up->Name() + "/" + p;
        return p;
    }
    // The label at a path, whose text must fit its own rectangle on one line.
    void ExpectFits(const char* path, const std::string& text) {
        engine::Scene* scene = engine::App::Get().Scenes().Active();
        engine::Node* n = scene ? scene->Find(path, false) : nullptr;
        ASSERT_NE(n, nullptr) << path;
        auto* label = n->GetComponent<engine::TextLabel>();
        ASSERT_NE(label, nullptr) << path;
        EXPECT_EQ(label->Text(), text) << path;
        EXPECT_LE(label->PreferredSize().x, n->Size().x + 0.5f) << path << " at size " << label->FontSize();
        EXPECT_GE(label->FontSize(), 20) << path << " stays readable";
    }
    void ExpectCleanBlanks() {
        for (engine::TextLabel* l : Labels()) {
            const std::string& t = l->Text();
            EXPECT_EQ(t.find("  "), std::string::npos) << PathOf(l->GetNode()) << ": \"" << t << "\"";
            if (!t.empty()) {
                EXPECT_NE(t.front(), ' ') << PathOf(l->GetNode()) << ": \"" << t << "\"";
                EXPECT_NE(t.back(), ' ') << PathOf(l->GetNode()) << ": \"" << t << "\"";
            }
        }
    }
    void OpenPlay(int level) {
        engine::AppOptions o;
        o.scene = "Play";
        Load(hooks.firstScene(o), play_scene::Arguments{level});
        test_support::StepNearestSeconds(3.0f);
    }
};

}  // namespace

TEST_F(ShownText, TheLargestBalanceAndBoosterCountsFitTheirCounters) {
    Config::SetCoin(INT_MAX);
    for (ITEMHELP_TYPE t : {ITEMHELP_TYPE::UNDO, ITEMHELP_TYPE::SUGGEST, ITEMHELP_TYPE::SHUFFLE}) Config::SetCount_ItemHelp(t, 100000);
    OpenMenu();
    Step(60);
    ExpectFits("TopStrip/coinGroup/txtCoin", "2,147,483,647");
    Tap("btnShop");
    test_support::StepNearestSeconds(1.5f);
    ExpectFits("ShopPopup2/popup/coinGroup/txtCoin", "2,147,483,647");
    OpenPlay(28);
    ExpectFits("TopBar/coinGroup/txtCoin", "2,147,483,647");
    for (const char* badge : {"txtUndoCount", "txtSuggestCount", "txtShuffleCount"}) ExpectFits(badge, "999+");
    Tap("btnWatchVideo");
    test_support::StepNearestSeconds(2.5f);
    ExpectFits("SpinPopup/popup/coinGroup/txtCoin", "2,147,483,647");
}

// Every text of the menu and of the game screen with its popups, the shop's rows filled in.
TEST_F(ShownText, NoTextHasADoubledLeadingOrTrailingBlank) {
    OpenMenu();
    Step(60);
    ExpectCleanBlanks();
    OpenPlay(8);
    Tap("btnWatchVideo");
    test_support::StepNearestSeconds(2.5f);
    // A paid spin without the coins for it opens the shop over the wheel, its rows filled in.
    Tap("SpinPopup/popup/btnCoin");
    test_support::StepNearestSeconds(1.5f);
    ASSERT_TRUE(PopupHost::Current() && PopupHost::Current()->IsOnScreen("ShopPopup2"));
    ExpectCleanBlanks();
    EXPECT_GT(Labels().size(), 100u);
}

}  // namespace menu_test
