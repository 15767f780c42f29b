/*
 * Checks a gate that admits calls while it is open and lets its owner wait until those inside have
 * left. A CPass object is one call's stay, and converts to false if it was turned away.
 */
#include "common/CallGate.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

TEST(CallGate, AdmitsCallsOnlyWhenEveryCloseWasAnswered)
{
    CCallGate gate;
    EXPECT_FALSE(CCallGate::CPass(gate));
    // A new gate already counts as closed once. This makes two closes, so the first Open is not
    // enough.
    gate.Close();
    gate.Open();
    EXPECT_TRUE(gate.IsClosed());
    EXPECT_FALSE(CCallGate::CPass(gate));
    gate.Open();
    EXPECT_FALSE(gate.IsClosed());
    EXPECT_TRUE(CCallGate::CPass(gate));
    EXPECT_TRUE(gate.WaitUntilEmpty(0)) << "a refused call leaves no trace";
}

TEST(CallGate, TheOwnerWaitsForTheCallsInsideWhileNewOnesAreTurnedAway)
{
    CCallGate gate;
    gate.Open();
    std::promise<void> entered;
    std::promise<void> closed;
    bool finished = false; // Only the gate orders the two threads' use of it.
    std::thread caller([&] {
        const CCallGate::CPass pass(gate);
        EXPECT_TRUE(CCallGate::CPass(gate));
        entered.set_value();
        closed.get_future().wait();
        EXPECT_FALSE(CCallGate::CPass(gate));
        finished = true;
    });

    entered.get_future().wait();
    gate.Close();
    // The caller still holds its pass until `closed` is set, so this wait must run out.
    EXPECT_FALSE(gate.WaitUntilEmpty(1));
    closed.set_value();
    gate.WaitUntilEmpty();
    EXPECT_TRUE(finished);
    caller.join();
}
