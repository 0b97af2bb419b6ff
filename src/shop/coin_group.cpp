#include "shop/coin_group.h"

#include <fmt/format.h>

#include "data/config.h"
#include "data/shown_balance.h"
#include "engine/node_tweens.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"
#include "ui/number_text.h"

void CoinGroup::Start() {
    listener_ = Config::OnChangeCoin.Connect(AsTarget(), [this](int coin) { OnChangeCoin(coin); });
    shownListener_ = ShownBalance::OnChange.Connect(AsTarget(), [this] { OnChangeCoin(ShownBalance::Coins()); });
    ShowCoin();
}

void CoinGroup::OnDestroy() {
    Config::OnChangeCoin.Disconnect(listener_);
    ShownBalance::OnChange.Disconnect(shownListener_);
    listener_ = shownListener_ = 0;
}

void CoinGroup::OnCloned(const engine::CloneMap& map) {
    txtCoin = map.Remap(txtCoin);
    listener_ = shownListener_ = 0;
    shown_ = -1;
    punch_ = {};
    punchCount_ = 0;
}

void CoinGroup::OnChangeCoin(int coin) {
    (void)coin;  // the shown number is always the balance itself
    ShowCoin();
}

void CoinGroup::ShowCoin() {
    engine::TextLabel* text = txtCoin.Get();
    if (!text) return;
    const int coins = ShownBalance::Coins();
    // A change the counter keeps back (the wheel still turning) neither changes nor punches it.
    if (coins == shown_) return;
    shown_ = coins;
    engine::Node* n = text->GetNode();
    engine::DOKill(n);
    text->SetText(number_text::Grouped(coins));
    // Up to 2,147,483,647 fits the counter's frame: a long balance takes a smaller size.
    if (baseFontSize_ == 0) baseFontSize_ = text->FontSize();
    text->FitFontSize(baseFontSize_);
    n->SetLocalScale({1, 1, 1});
    punch_ = engine::DOPunchScale(n, {0.3f, 0.3f, 0.3f}, 0.2f, 10, 2.0f);
    punch_.SetEase(engine::Ease::InOutBack).SetLoops(3, engine::LoopType::Restart);
    ++punchCount_;
}
