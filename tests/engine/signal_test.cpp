#include "engine/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::ConnectionId;
using engine::LifeTracked;
using engine::Signal;

struct Counter : LifeTracked {
    std::vector<int> got;
};

TEST(Signal, CallsListenersInConnectionOrder) {
    Signal<int> s;
    std::string order;
    Counter a, b;
    s.Connect(a.AsTarget(), [&](int v) { order += "a" + std::to_string(v); });
    s.Connect(b.AsTarget(), [&](int v) { order += "b" + std::to_string(v); });
    s.Connect([&](int v) { order += "x" + std::to_string(v); });
    s.Emit(7);
    EXPECT_EQ(order, "a7b7x7");
    EXPECT_EQ(s.Count(), 3u);
}

TEST(Signal, EmittingWithoutListenersDoesNothing) {
    Signal<> s;
    s.Emit();
    EXPECT_TRUE(s.Empty());
}

TEST(Signal, ListenerOfADestroyedOwnerIsSkippedAndDropped) {
    Signal<int> s;
    int calls = 0;
    auto owner = std::make_unique<Counter>();
    s.Connect(owner->AsTarget(), [&calls, o = owner.get()](int v) {
        o->got.push_back(v);  // would touch freed memory if called after the owner died
        ++calls;
    });
    s.Emit(1);
    owner.reset();
    s.Emit(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.Count(), 0u);
}

TEST(Signal, ConnectRefusesDeadOwnersAndEmptyFunctions) {
    Signal<> s;
    engine::TargetRef dead;
    {
        Counter c;
        dead = c.AsTarget();
    }
    EXPECT_EQ(s.Connect(dead, [] {}), 0u);
    EXPECT_EQ(s.Connect(std::function<void()>{}), 0u);
    EXPECT_TRUE(s.Empty());
}

TEST(Signal, DisconnectByIdAndByOwner) {
    Signal<int> s;
    Counter a, b;
    std::string order;
    const ConnectionId a1 = s.Connect(a.AsTarget(), [&](int) { order += "a1"; });
    s.Connect(a.AsTarget(), [&](int) { order += "a2"; });
    s.Connect(b.AsTarget(), [&](int) { order += "b"; });
    EXPECT_NE(a1, 0u);
    s.Disconnect(a1);
    s.Disconnect(a1);       // twice is harmless
    s.Disconnect(999999);   // unknown id is harmless
    s.Emit(0);
    EXPECT_EQ(order, "a2b");
    order.clear();
    s.DisconnectAll(&a);
    s.Emit(0);
    EXPECT_EQ(order, "b");
    EXPECT_EQ(s.Count(), 1u);
}

// Changes made by listeners during an emit: a listener removed is not called any more, one
// added is first called by the next emit, and a listener may remove itself.
TEST(Signal, ListenersMayChangeTheSignalWhileItEmits) {
    Signal<> s;
    std::string order;
    ConnectionId self = 0, later = 0;
    self = s.Connect([&] {
        order += "S";
        s.Disconnect(self);  // removes itself while running
    });
    s.Connect([&] {
        order += "R";
        s.Disconnect(later);  // removes a listener further down
        // Many new listeners: the storage must not move the running ones.
        for (int i = 0; i < 100; ++i) s.Connect([&] { order += "n"; });
    });
    later = s.Connect([&] { order += "L"; });
    s.Emit();
    EXPECT_EQ(order, "SR");
    order.clear();
    s.Emit();
    EXPECT_EQ(order.substr(0, 1), "R");
    EXPECT_EQ(order.size(), 101u);
}

TEST(Signal, NestedEmitIsSafe) {
    Signal<int> s;
    std::vector<int> seen;
    s.Connect([&](int depth) {
        seen.push_back(depth);
        if (depth < 3) s.Emit(depth + 1);
    });
    s.Emit(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Signal, OwnerDestroyedByAnEarlierListenerIsNotCalled) {
    Signal<> s;
    auto victim = std::make_unique<Counter>();
    bool victimCalled = false;
    s.Connect([&] { victim.reset(); });
    s.Connect(victim->AsTarget(), [&] { victimCalled = true; });
    s.Emit();
    EXPECT_FALSE(victimCalled);
}

}  // namespace
