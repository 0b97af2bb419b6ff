#pragma once
// ShownBalance: the coins and boosters the counters show. Normally the stored amounts; while a
// hold is taken they stay as they were when the first hold was taken, so a prize that is stored
// the moment it is decided (the spin wheel's, before the wheel turns) shows only when the game
// reveals it. A claim's coins in flight move the shown coins up as each lands. When the last
// hold is let go the shown amounts are the stored ones again and OnChange tells the counters.
//
//   ShownBalance::Hold hold = ShownBalance::Take();   // the counters keep showing 140
//   Config::AddCoin(50);                               // stored 190, shown 140
//   hold = {};                                         // shown 190, OnChange raised
#include "data/config_types.h"
#include "engine/signal.h"

class ShownBalance {
public:
    /// One hold on the shown amounts; let go when destroyed or assigned over. A copy holds
    /// nothing (a component's clone starts without its original's hold).
    class Hold {
    public:
        Hold() = default;
        Hold(const Hold&) {}
        Hold(Hold&& other) noexcept : held_(other.held_), generation_(other.generation_) { other.held_ = false; }
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold() { Release(); }
        bool IsHeld() const { return held_; }
        void Release();

    private:
        friend class ShownBalance;
        bool held_ = false;
        int generation_ = 0;
    };

    /// Takes a hold: the counters keep what they show now until every hold is let go.
    [[nodiscard]] static Hold Take();
    /// Takes a hold right after `coins` were stored (a claim): the counters show the balance
    /// without them, until they land. Raises OnChange when that is not what they showed.
    [[nodiscard]] static Hold TakeBefore(int coins);
    static bool IsHeld() { return holds_ > 0; }

    /// The coins and a booster's count to show.
    static int Coins();
    static int Booster(ITEMHELP_TYPE type);
    /// Moves the shown coins up by `coins` while held (a claim's coin landing), never past the
    /// stored balance; raises OnChange. Without a hold the shown coins are the stored ones already.
    static void LandCoins(int coins);

    /// Raised when the shown amounts change by a landing or by the last hold's release.
    static inline engine::Signal<> OnChange;
    /// Forgets every hold (a new game's start, tests).
    static void Reset();

private:
    static inline int holds_ = 0;
    static inline int generation_ = 0;
    static inline int coins_ = 0;
    static inline int boosters_[3] = {0, 0, 0};
};
