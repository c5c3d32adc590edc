// A subscriber's group cuts its connections when it goes, so a signal never
// reaches a destroyed subscriber.
#include "platform/corelane/SignalConnectionGroup.h"

#include <boost/signals2/signal.hpp>
#include <gtest/gtest.h>

TEST(SignalConnectionGroup, DisconnectsOnDestructionAndClear)
{
    boost::signals2::signal<void()> sig;
    int calls = 0;
    {
        yake::SignalConnectionGroup group;
        group += sig.connect([&] { ++calls; });
        group.add(sig.connect([&] { ++calls; }));
        EXPECT_EQ(group.size(), 2u);
        sig();
        EXPECT_EQ(calls, 2);
    }
    sig();
    EXPECT_EQ(calls, 2);

    yake::SignalConnectionGroup group;
    group += sig.connect([&] { ++calls; });
    group.clear();
    sig();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(group.empty());
}
