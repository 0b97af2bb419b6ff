// Every popup names each node of its layout once: no name twice in its table (a second entry of
// a name would bind its node again, over the first).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "menu/cloud_choice_popup.h"
#include "menu/cloud_popup.h"
#include "menu/daily_popup.h"
#include "menu/level_popup.h"
#include "menu/setting_popup.h"
#include "popups/buy_item_popup.h"
#include "popups/chest_popup.h"
#include "popups/daily_win_popup.h"
#include "popups/free_item_popup.h"
#include "popups/lose_popup2.h"
#include "popups/pause_popup2.h"
#include "popups/rate_popup.h"
#include "popups/reward_popup.h"
#include "popups/spin_popup.h"
#include "popups/win_popup2.h"
#include "shop/shop_popup2.h"

namespace {


template <class P>
void ExpectNamedOnce(const char* popup) {
    SCOPED_TRACE(popup);
    std::set<std::string> seen;
    for (const NodeBind<P>& e : P::LayoutBinds()) {
        EXPECT_FALSE(e.name.empty());
        EXPECT_TRUE(seen.insert(std::string(e.name)).second) << "'" << e.name << "' is named twice";
    }
    EXPECT_FALSE(seen.empty());
}

#define NAMED_ONCE(P) ExpectNamedOnce<P>(#P)

TEST(PopupTables, EveryPopupNamesEachNodeOnce) {
    NAMED_ONCE(BuyItemPopup);
    NAMED_ONCE(ChestPopup);
    NAMED_ONCE(CloudChoicePopup);
    NAMED_ONCE(CloudPopup);
    NAMED_ONCE(DailyPopup);
    NAMED_ONCE(DailyWinPopup);
    NAMED_ONCE(FreeItemPopup);
    NAMED_ONCE(LevelPopup);
    NAMED_ONCE(LosePopup2);
    NAMED_ONCE(PausePopup2);
    NAMED_ONCE(RatePopup);
    NAMED_ONCE(RewardPopup);
    NAMED_ONCE(SettingPopup);
    NAMED_ONCE(ShopPopup2);
    NAMED_ONCE(SpinPopup);
    NAMED_ONCE(WinPopup2);
}

}  // namespace
