/*
 * Checks how long a signal's connections last: until their handle, their owning component or the
 * signal itself goes. It also changes the listener list from inside a running emit, where the
 * change must not disturb that emit.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"

using namespace eng;

TEST(SignalTest, ScopedAndOwnerBoundConnectionsEndWithTheirSubscriber) {
    Engine engine;
    Signal<int> s;
    int scoped = 0, owned = 0;
    {
        ScopedConnection c = s.Connect([&](int v) { scoped += v; });
        s.Emit(1);
        EXPECT_EQ(scoped, 1);
    }
    s.Emit(1);
    EXPECT_EQ(scoped, 1) << "the scoped link ended with its handle";

    struct Listener : Component {};
    Node* n = engine.CreateNode("l");
    auto* l = n->AddComponent<Listener>();
    s.Connect(l, [&](int v) { owned += v; });
    s.Emit(2);
    engine.DestroyImmediate(n);
    s.Emit(2);
    // Only the first emit of 2 arrived; a second delivery after the node's destruction would make
    // 4.
    EXPECT_EQ(owned, 2);
    EXPECT_EQ(s.ListenerCount(), 0u);
}

TEST(SignalTest, ListenersMayConnectAndDisconnectWhileItEmits) {
    Signal<> s;
    int calls = 0;
    ScopedConnection second;
    ScopedConnection first = s.Connect([&] {
        ++calls;
        first.Disconnect();
        second = s.Connect([&] { calls += 10; });
    });
    s.Emit();
    EXPECT_EQ(calls, 1) << "a listener added during an emit waits for the next";
    s.Emit();
    // The first listener removed itself, so the second emit reaches only the new one: 1 + 10.
    EXPECT_EQ(calls, 11);
}

TEST(SignalTest, AConnectionOutlivingItsSignalIsHarmless) {
    ScopedConnection c;
    {
        Signal<> s;
        c = s.Connect([] {});
    }
    EXPECT_FALSE(c.Connected());
    c.Disconnect();
}
