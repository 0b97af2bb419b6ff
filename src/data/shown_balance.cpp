/*
 * Keeps one static snapshot of coins and boosters behind a count of live holds: the getters read
 * the snapshot while the count is above zero and Config otherwise. Each hold carries the
 * generation it was taken in, which ties its release to the right count.
 */
#include "data/shown_balance.h"

#include <algorithm>

#include "data/config.h"

namespace {
int BoosterIndex(ITEMHELP_TYPE type) { return std::clamp(int(type), 0, 2); }
}  // namespace

ShownBalance::Hold& ShownBalance::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        // The overwritten hold must give back its count first, or the count would never reach
        // zero.
        Release();
        held_ = other.held_;
        generation_ = other.generation_;
        other.held_ = false;
    }
    return *this;
}

void ShownBalance::Hold::Release() {
    if (!held_) return;
    held_ = false;
    // A hold taken before a reset holds nothing any more.
    if (generation_ != ShownBalance::generation_) return;
    if (holds_ > 0 && --holds_ == 0) OnChange.Emit();
}

ShownBalance::Hold ShownBalance::Take() {
    // Only the first hold copies; copying again would reveal a prize stored since.
    if (holds_ == 0) {
        coins_ = Config::currCoin;
        for (ITEMHELP_TYPE t : {ITEMHELP_TYPE::UNDO, ITEMHELP_TYPE::SUGGEST, ITEMHELP_TYPE::SHUFFLE})
            boosters_[BoosterIndex(t)] = Config::GetCount_ItemHelp(t);
    }
    ++holds_;
    Hold h;
    h.held_ = true;
    h.generation_ = generation_;
    return h;
}

ShownBalance::Hold ShownBalance::TakeBefore(int coins) {
    const bool first = holds_ == 0;
    Hold h = Take();
    // Under an earlier hold the snapshot already predates these coins, so nothing is subtracted.
    if (first && coins > 0) {
        coins_ = int(std::max<long long>(0, (long long)Config::currCoin - coins));
        OnChange.Emit();
    }
    return h;
}

int ShownBalance::Coins() { return IsHeld() ? coins_ : Config::currCoin; }

int ShownBalance::Booster(ITEMHELP_TYPE type) {
    return IsHeld() ? boosters_[BoosterIndex(type)] : Config::GetCount_ItemHelp(type);
}

void ShownBalance::LandCoins(int coins) {
    if (!IsHeld() || coins <= 0) return;
    // Coins spent during the hold may leave the held amount above the balance: nothing to land.
    if (coins_ >= Config::currCoin) return;
    // Shown 140, stored 190: landing 60 stops at 190.
    coins_ = int(std::min<long long>((long long)coins_ + coins, Config::currCoin));
    OnChange.Emit();
}

void ShownBalance::Reset() {
    holds_ = 0;
    // Makes surviving holds stale, so their release cannot lower a newer count.
    ++generation_;
}
