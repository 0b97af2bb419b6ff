/*
 * Shows the coin balance and keeps it current through a Config::OnChangeCoin connection held from
 * Start to OnDestroy. Each refresh rereads the balance and restarts the punch.
 */
#include "shop/coin_group.h"

#include <fmt/format.h>

#include "data/config.h"
#include "engine/node_tweens.h"
#include "engine/text_label.h"
#include "engine/tween_manager.h"

void CoinGroup::Start() {
    listener_ = Config::OnChangeCoin.Connect(AsTarget(), [this](int coin) { OnChangeCoin(coin); });
    ShowCoin();
}

void CoinGroup::OnDestroy() {
    Config::OnChangeCoin.Disconnect(listener_);
    listener_ = 0;
}

void CoinGroup::OnCloned(const engine::CloneMap& map) {
    txtCoin = map.Remap(txtCoin);
    // A clone starts without a connection and makes its own in Start, so its OnDestroy cannot cut
    // the source's.
    listener_ = 0;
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
    engine::Node* n = text->GetNode();
    engine::DOKill(n);
    text->SetText(fmt::format("{}", Config::currCoin));
    // A punch killed midway can leave the label enlarged, and the next one would build on that
    // size.
    n->SetLocalScale({1, 1, 1});
    punch_ = engine::DOPunchScale(n, {0.3f, 0.3f, 0.3f}, 0.2f, 10, 2.0f);
    punch_.SetEase(engine::Ease::InOutBack).SetLoops(3, engine::LoopType::Restart);
    ++punchCount_;
}
