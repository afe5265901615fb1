/*
 * Runs the collision phase on small groups of instances and checks which collision events fire, in
 * what order and at which positions. Creating or moving an instance makes it a candidate;
 * HandleCollision turns candidates into pairs, runs their events and prepares the candidates for
 * the next phase. The results are read from globals: the recorded runs, the pair array and the
 * candidate list. Order is part of what is tested, with the newest candidate coming first, so
 * rearranging the creations or moves in a test changes its expected result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/instance/collision/collision_test_support.h"

namespace collision_events_test {

using namespace collision_test;

class CollisionEvents : public CollisionFixture {
protected:
    // A phase with nothing recorded from before, so that only what the test
    // does next makes candidates.
    void Settle()
    {
        // Uses up the candidates left by creation. The runs are cleared afterwards because this
        // phase may record some itself.
        HandleCollision();
        g_runs.clear();
    }

    // Keeps only who ran against whom, in order; positions are checked separately where they
    // matter.
    static std::vector<std::pair<CInstance*, CInstance*>> Ran()
    {
        std::vector<std::pair<CInstance*, CInstance*>> ran;
        for (const EventRun& run : g_runs) ran.emplace_back(run.self, run.other);
        return ran;
    }

    using Pairs = std::vector<std::pair<CInstance*, CInstance*>>;
};

TEST_F(CollisionEvents, TwoSolidInstancesThatMeetGetOneEventEachAtTheirPreviousPositionsAndStayThere)
{
    CInstance* a = Create(SOLID_A, 0.0f);
    CInstance* b = Create(SOLID_B, 40.0f);
    Settle();
    ASSERT_TRUE(g_runs.empty());

    Move(a, 15.0f);  // boxes 15..31 and 25..41
    Move(b, -15.0f);
    HandleCollision();

    // b moved last, so it was the first candidate and its side recorded the pair.
    EXPECT_EQ(Ran(), (Pairs{{b, a}, {a, b}}));
    for (const EventRun& run : g_runs) {
        // While the events run, both instances stand where they were before the move, 0 and 40,
        // and not at the overlapping 15 and 25.
        EXPECT_EQ(run.selfX, run.self == a ? 0.0f : 40.0f);
        EXPECT_EQ(run.otherX, run.other == a ? 0.0f : 40.0f);
    }
    // The second step leads into the same contact, so both are held back.
    EXPECT_EQ(a->i_x, 0.0f);
    EXPECT_EQ(b->i_x, 40.0f);
}

TEST_F(CollisionEvents, ASolidPairTakesItsSecondStepWhenItsEventsEndedTheContact)
{
    CInstance* a = Create(SOLID_A, 0.0f);
    CInstance* b = Create(SOLID_B, 40.0f);
    Settle();
    // b's event runs first and destroys b, yet a's event still follows: a pair that has begun runs
    // both sides. With b destroyed the contact is over, so both keep their moves, a to 15 and b to
    // 40 - 15 = 25.
    g_onEvent = [b](CInstance* self, CInstance*) {
        if (self == b) b->m_Instflags |= INSTANCE_DESTROYED;
    };
    Move(a, 15.0f);
    Move(b, -15.0f);
    HandleCollision();
    EXPECT_EQ(g_runs.size(), 2u);
    EXPECT_EQ(a->i_x, 15.0f);
    EXPECT_EQ(b->i_x, 25.0f);
}

TEST_F(CollisionEvents, OverlappingCandidatesWithEventsForEachOtherMakeOnePair)
{
    CInstance* hunter = Create(HUNTER, 0.0f);
    CInstance* prey = Create(PREY, 8.0f);
    HandleCollision();
    // Both instances are candidates and each could find the other, but the pair is stored once and
    // its two events come from that single entry.
    ASSERT_EQ(g_CollisionPairs.count, 1);
    EXPECT_EQ(g_CollisionPairs.items[0].self, prey);
    EXPECT_EQ(g_CollisionPairs.items[0].other, hunter);
    EXPECT_EQ(Ran(), (Pairs{{prey, hunter}, {hunter, prey}}));
    EXPECT_EQ(hunter->i_x, 0.0f);  // neither is solid
    EXPECT_EQ(prey->i_x, 8.0f);
}

TEST_F(CollisionEvents, ALastingContactIsFoundEveryPhaseFromAlternatingSides)
{
    CInstance* hunter = Create(HUNTER, 0.0f);
    CInstance* prey = Create(PREY, 8.0f);
    CInstance* loner = Create(HUNTER, 500.0f);
    // The side that leads swaps from phase to phase, and the third phase returns to the first
    // order.
    const Pairs expected[] = {
        {{prey, hunter}, {hunter, prey}}, {{hunter, prey}, {prey, hunter}}, {{prey, hunter}, {hunter, prey}}};
    for (const Pairs& phase : expected) {
        g_runs.clear();
        HandleCollision();
        EXPECT_EQ(Ran(), phase);
        // What stands still and touches nothing is no candidate.
        EXPECT_FALSE(g_CollisionCandidateList.Contains(loner));
    }
}

TEST_F(CollisionEvents, AnInstanceHandledEarlierInThePhaseIsNotPairedAgain)
{
    enum Handled { IN_THIS_PHASE, IN_THE_PHASE_BEFORE, NEVER };
    struct Case {
        Handled prey;
        bool paired;
    };
    const Case cases[] = {{IN_THIS_PHASE, false}, {IN_THE_PHASE_BEFORE, true}, {NEVER, true}};
    CInstance* hunter = Create(HUNTER, 0.0f);
    CInstance* prey = Create(PREY, 8.0f);
    for (const Case& c : cases) {
        // Leaves the hunter as the sole candidate, so that the prey's phase number alone decides
        // whether they pair.
        g_CollisionCandidateList.Clear();
        CollisionTree_QueueCandidate(hunter);
        // Indexed by Handled, so the order must match the enum. The pass number is read anew for
        // each case, because it has to be that of the phase about to run.
        const uint32_t passes[] = {g_CollisionPass, g_CollisionPass - 1, 0xFFFFFFFFu};
        prey->m_lastCollisionPhase = passes[c.prey];
        HandleCollision();
        EXPECT_EQ(g_CollisionPairs.count, c.paired ? 1 : 0) << "case " << c.prey;
    }
}

TEST_F(CollisionEvents, DeactivatedAndDestroyedInstancesGetNoEvents)
{
    const uint32_t flags[] = {INSTANCE_DEACTIVATED, INSTANCE_DESTROYED, INSTANCE_DESTRUCTION_PENDING};
    for (uint32_t flag : flags) {
        CInstance* hunter = Create(HUNTER, 0.0f);
        CInstance* prey = Create(PREY, 8.0f);
        prey->m_Instflags |= flag;
        g_runs.clear();
        HandleCollision();
        EXPECT_TRUE(g_runs.empty()) << "flag " << flag;
        // Retires this round's instances and runs a phase, since the next round places new ones at
        // the same positions.
        hunter->m_Instflags |= INSTANCE_DESTROYED;
        prey->m_Instflags |= INSTANCE_DESTROYED;
        HandleCollision();
    }
}

TEST_F(CollisionEvents, AnInstanceDeactivatedByAnEventMissesItsLaterPairs)
{
    CInstance* hunter = Create(HUNTER, 0.0f);
    CInstance* first = Create(PREY, 4.0f);
    CInstance* second = Create(PREY, 8.0f);
    g_onEvent = [hunter](CInstance*, CInstance*) { hunter->m_Instflags |= INSTANCE_DEACTIVATED; };
    HandleCollision();
    // Both pairs are stored before any event runs. The first event deactivates the hunter, its own
    // pair still finishes, and the pair with the other prey is skipped.
    ASSERT_EQ(g_CollisionPairs.count, 2);  // one from each prey; prey never collide with prey
    EXPECT_EQ(Ran(), (Pairs{{second, hunter}, {hunter, second}}));
    (void)first;
}

TEST_F(CollisionEvents, AnAnimatedPerPixelMaskKeepsItsInstanceACandidateInOrder)
{
    CInstance* plainMask = Create(HUNTER, 300.0f);
    CInstance* spinner = Create(SPINNER, 0.0f);
    CInstance* another = Create(SPINNER, 100.0f);
    for (int32_t phase = 0; phase < 2; ++phase) {
        HandleCollision();
        EXPECT_FALSE(g_CollisionCandidateList.Contains(plainMask));
        // The instance created last stays in front over both phases, so queuing again keeps the
        // order.
        EXPECT_EQ(g_CollisionCandidateList.Front(), another);
        EXPECT_EQ(g_CollisionCandidateList.Next(another), spinner);
        EXPECT_EQ(g_CollisionCandidateList.Count(), 2);
    }
}

TEST_F(CollisionEvents, ARollbackGameFindsManagedInstancesThroughTheObjectPairs)
{
    g_RollbackGameRunning = true;
    // Called before the bot is created, so the bot never enters the index and can be found only
    // through the object pairs.
    CollisionTree_ExcludeManaged();
    CInstance* prey = Create(PREY, 0.0f);
    CInstance* bot = Create(BOT, 8.0f);
    EXPECT_FALSE(InIndex(bot));
    HandleCollision();
    // Found once, through the object pair only; the prey has no event for bots.
    EXPECT_EQ(g_CollisionPairs.count, 0);
    EXPECT_EQ(Ran(), (Pairs{{bot, prey}}));
    // A pair of the object pairs queues no candidate for the next phase.
    EXPECT_EQ(g_CollisionCandidateList.Count(), 0);

    // Both the flag and the exclusion are global and are undone here; including managed instances
    // again also puts the existing bot into the index.
    g_RollbackGameRunning = false;
    CollisionTree_IncludeManaged();
    EXPECT_TRUE(InIndex(bot));
}

TEST_F(CollisionEvents, ThePairArrayGrowsPastItsFirstCapacity)
{
    CInstance* hunter = Create(HUNTER, 0.0f);
    std::vector<CInstance*> prey;
    // Positions repeat from 0 to 7, so all 70 overlap the hunter. Prey do not pair with each
    // other, which leaves 70 pairs with two events each, 140 runs.
    for (int32_t i = 0; i < 70; ++i) prey.push_back(Create(PREY, static_cast<float>(i % 8)));
    HandleCollision();
    EXPECT_EQ(g_CollisionPairs.count, 70);
    EXPECT_GE(g_CollisionPairs.capacity, 128);
    EXPECT_EQ(g_runs.size(), 140u);
    (void)hunter;
}

}  // namespace collision_events_test
