/*
 * Runs rollback sessions against FakeListener and checks the result codes, events and step counts.
 * A test starts a single-player or sync-test back end, adds players and polls; the poll that sets
 * the session running comes before any input is accepted. Each frame then submits local input and
 * lets the listener fetch the inputs, step its game and advance the session. In a sync test the
 * session also rolls the game back and simulates the frame again, comparing checksums, which shows
 * as extra steps in the listener.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runner/rollback/rollback_backends.h"
#include "runner/rollback/rollback_log.h"
#include "runner/rollback/rollback_session.h"
#include "tests/rollback/fake_listener.h"

namespace {

// Init alone leaves the session without a back end, and each call has to answer with a code
// instead of reaching for one. The confirmed frame answers -1, and the untouched handle shows that
// AddPlayer wrote nothing.
TEST(RollbackSession, EveryFunctionWithoutABackEndAnswersNoSession)
{
    RollbackSession session;
    RollbackSession_Init(&session);
    RollbackPlayer player{0, 1};
    int32_t handle = -1;
    uint8_t bytes[4] = {};
    int32_t flags = 0;
    const int32_t results[] = {
        RollbackSession_Poll(&session),
        RollbackSession_AddPlayer(&session, &player, &handle),
        RollbackSession_SubmitLocalInput(&session, 0, bytes, 4),
        RollbackSession_GetFrameInputs(&session, bytes, 4, &flags),
        RollbackSession_AdvanceFrame(&session),
        RollbackSession_SetInputDelay(&session, 2),
        RollbackSession_SetRandomRemoteInput(&session, true),
        RollbackSession_MarkSyncFrame(&session, 1),
        RollbackSession_RequestStart(&session),
        RollbackSession_SendPlayerPrefsFor(&session, bytes, 4, 1),
        RollbackSession_SendPlayerPrefs(&session, bytes, 4),
        RollbackSession_SetExtraLatency(&session, 1),
    };
    for (int32_t result : results) EXPECT_EQ(result, ROLLBACK_NO_SESSION);
    EXPECT_EQ(RollbackSession_GetConfirmedFrame(&session), -1);
    EXPECT_EQ(handle, -1);
}

// Links the listener to the session, which its AdvanceFrame needs. Close runs in TearDown, while
// the listener still exists to be called.
struct Session : testing::Test {
    FakeListener listener;
    RollbackSession session;

    void SetUp() override
    {
        RollbackSession_Init(&session);
        listener.session = &session;
    }
    void TearDown() override { RollbackSession_Close(&session); }
    // Returns the handle, or the failed result negated, so one number tells both. Player numbers
    // count from 1 and handles from 0: Add(3) gives 2.
    int32_t Add(int32_t number)
    {
        RollbackPlayer player{number == 1 ? 0 : 1, number};
        int32_t handle = -1;
        const int32_t result = RollbackSession_AddPlayer(&session, &player, &handle);
        return result == ROLLBACK_OK ? handle : -result;
    }
};

TEST_F(Session, SinglePlayerRunsFromTheFirstPollAndHandsBackItsInput)
{
    RollbackSession_StartSinglePlayer(&session, &listener, 0, 0);
    EXPECT_EQ(Add(1), 0);
    const uint8_t input[2] = {0x05, 0x80};
    // Refused until the first poll has set the session running, even though the player is already
    // added.
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 0, input, 2), ROLLBACK_NOT_RUNNING);
    EXPECT_EQ(RollbackSession_Poll(&session), ROLLBACK_OK);
    EXPECT_TRUE(listener.Saw(ROLLBACK_EVENT_RUNNING));
    EXPECT_EQ(RollbackSession_GetConfirmedFrame(&session), -1);

    const uint8_t more[1] = {0x02};
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 0, input, 2), ROLLBACK_OK);
    // A second submission in the same frame is merged into the first: 0x05 and 0x02 give 0x07,
    // while the byte it does not cover stays 0x80.
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 0, more, 1), ROLLBACK_OK);
    uint8_t out[2] = {};
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int32_t flags = 1;
    EXPECT_EQ(RollbackSession_GetFrameInputs(&session, out, 2, &flags), ROLLBACK_OK);
    EXPECT_EQ(out[0], 0x07);
    EXPECT_EQ(out[1], 0x80);
    EXPECT_EQ(flags, 0);
    RollbackSession_AdvanceFrame(&session);
    EXPECT_EQ(RollbackSession_GetConfirmedFrame(&session), 0);
    RollbackSession_GetFrameInputs(&session, out, 2, &flags);
    EXPECT_EQ(out[0], 0);  // each frame starts without input
    EXPECT_EQ(RollbackSession_SetInputDelay(&session, 1), ROLLBACK_UNSUPPORTED);
}

TEST_F(Session, InputWithABadHandleOrTooManyBytesIsRefused)
{
    RollbackSession_StartSinglePlayer(&session, &listener, 0, 0);
    RollbackSession_Poll(&session);
    uint8_t big[64] = {};
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 0, big, 1), ROLLBACK_PLAYER_OUT_OF_RANGE);  // no player yet
    Add(1);
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 1, big, 1), ROLLBACK_PLAYER_OUT_OF_RANGE);
    // The most one submission may hold is 30 bytes, so 31 is refused and 30 accepted.
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 0, big, 31), ROLLBACK_PLAYER_OUT_OF_RANGE);
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 0, big, 30), ROLLBACK_OK);

    // Starting again on the same session puts the sync test in place of the single-player back
    // end.
    RollbackSession_StartSyncTest(&session, &listener, "quillwork", 2, 3, 0, 0);
    RollbackSession_Poll(&session);
    // No player is added here: the sync test checks handles against the count given at the start,
    // so with 2 players 0 and 1 are valid. Its limit is the 3 bytes a player given there.
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, -1, big, 3), ROLLBACK_PLAYER_OUT_OF_RANGE);
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 2, big, 3), ROLLBACK_PLAYER_OUT_OF_RANGE);
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 1, big, 4), ROLLBACK_PLAYER_OUT_OF_RANGE);
    EXPECT_EQ(RollbackSession_SubmitLocalInput(&session, 1, big, 3), ROLLBACK_OK);
    uint8_t small[5] = {};
    // Two players of 3 bytes need 6, so a buffer of 5 is refused.
    EXPECT_EQ(RollbackSession_GetFrameInputs(&session, small, 5, nullptr), ROLLBACK_PLAYER_OUT_OF_RANGE);
}

// A definition of more than 30 bytes a player cannot go into the library's
// input records: the sync test stops at their assertion, as it would at 0.
TEST(RollbackSessionDeathTest, ASyncTestOfMoreThan30InputBytesEndsAtTheRecordsAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child has to end inside the start call; if the lambda returned, EXPECT_EXIT would fail.
    const auto start = [](int32_t inputSize) {
        FakeListener listener;
        RollbackSession session;
        RollbackSession_Init(&session);
        RollbackSession_StartSyncTest(&session, &listener, "quillwork", 1, inputSize, 0, 0);
    };
    EXPECT_EXIT(start(31), testing::ExitedWithCode(EXIT_FAILURE),
                "new_size <= GAMEINPUT_MAX_BYTES \\* GAMEINPUT_MAX_PLAYERS @ multiplayer/lib/game_input:16");
    EXPECT_EXIT(start(0), testing::ExitedWithCode(EXIT_FAILURE), "Assertion: new_size @ multiplayer/lib/game_input:15");
}

TEST_F(Session, ManualStartWaitsForTheRequestAndPreferencesGateIt)
{
    RollbackSession_StartSinglePlayer(&session, &listener, 1, 0);
    // With a manual start, polling alone does not set the session running, however often it is
    // done.
    for (int i = 0; i < 3; i++) RollbackSession_Poll(&session);
    EXPECT_FALSE(listener.Saw(ROLLBACK_EVENT_RUNNING));
    EXPECT_EQ(RollbackSession_RequestStart(&session), ROLLBACK_OK);
    RollbackSession_Poll(&session);
    EXPECT_TRUE(listener.Saw(ROLLBACK_EVENT_RUNNING));

    for (int32_t syncTest = 0; syncTest < 2; syncTest++) {
        // The RUNNING event of the previous start would otherwise satisfy the check at the end of
        // this pass.
        listener.events.clear();
        if (syncTest != 0) {
            RollbackSession_StartSyncTest(&session, &listener, "quillwork", 2, 2, 0, 1);
        } else {
            RollbackSession_StartSinglePlayer(&session, &listener, 0, 1);
        }
        std::vector<uint8_t> prefs(801, 7);
        EXPECT_EQ(RollbackSession_RequestStart(&session), ROLLBACK_INVALID_REQUEST);
        // One byte above the limit of 800. A refused send does not count as sent, so the start
        // request after it still fails.
        EXPECT_EQ(RollbackSession_SendPlayerPrefs(&session, prefs.data(), 801), ROLLBACK_PREFS_TOO_LARGE);
        EXPECT_EQ(RollbackSession_RequestStart(&session), ROLLBACK_INVALID_REQUEST);
        EXPECT_EQ(RollbackSession_SendPlayerPrefs(&session, prefs.data(), 800), ROLLBACK_OK);
        // Stops the test here if no event came, before events.back() is read. The event arrives
        // within the send itself, without a poll.
        ASSERT_TRUE(listener.Saw(ROLLBACK_EVENT_PLAYER_PREFS));
        EXPECT_EQ(listener.events.back().a, 0);
        EXPECT_EQ(listener.events.back().b, 800);
        EXPECT_EQ(listener.events.back().data[799], 7);
        EXPECT_EQ(RollbackSession_RequestStart(&session), ROLLBACK_OK);
        RollbackSession_Poll(&session);
        EXPECT_TRUE(listener.Saw(ROLLBACK_EVENT_RUNNING));
        // Preferences are accepted only before the start, so even a small block is refused now.
        EXPECT_EQ(RollbackSession_SendPlayerPrefs(&session, prefs.data(), 4), ROLLBACK_INVALID_REQUEST);
    }
    EXPECT_EQ(RollbackSession_SendPlayerPrefsFor(&session, nullptr, 0, 2), ROLLBACK_INVALID_REQUEST);
}

TEST_F(Session, PlayerNumbersOutsideTheSessionAreRefused)
{
    RollbackSession_StartSinglePlayer(&session, &listener, 0, 0);
    EXPECT_EQ(Add(0), -ROLLBACK_PLAYER_OUT_OF_RANGE);
    EXPECT_EQ(Add(2), -ROLLBACK_PLAYER_OUT_OF_RANGE);
    RollbackSession_StartSyncTest(&session, &listener, "quillwork", 3, 2, 0, 0);
    EXPECT_EQ(Add(0), -ROLLBACK_PLAYER_OUT_OF_RANGE);
    EXPECT_EQ(Add(4), -ROLLBACK_PLAYER_OUT_OF_RANGE);
    // The handle follows from the player number, not the order of adding: 3 gives 2 though players
    // 1 and 2 were never added.
    EXPECT_EQ(Add(3), 2);
}

TEST_F(Session, ChatIsCutTo128Characters)
{
    RollbackSession_StartSinglePlayer(&session, &listener, 0, 0);
    const std::string text(200, 'x');
    EXPECT_EQ(session.backend->SendChat(text.c_str(), 4), ROLLBACK_OK);
    // Chat reaches the listener at once, without a poll, and the size check guards the indexing
    // below.
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].code, ROLLBACK_EVENT_CHAT);
    EXPECT_EQ(listener.events[0].b, 4);
    // Of the 200 characters, indexes 0 to 127 are kept and 128 holds the terminator.
    EXPECT_EQ(listener.events[0].data[127], 'x');
    EXPECT_EQ(listener.events[0].data[128], 0);
}

struct SyncTest : Session {
    // One frame as the runner drives it: poll, local input, then simulate.
    void Frame(uint8_t key)
    {
        // Polled first because the session takes no input before it runs. Only handle 0 is given
        // input, whatever the number of players.
        RollbackSession_Poll(&session);
        const uint8_t input[2] = {key, 0};
        RollbackSession_SubmitLocalInput(&session, 0, input, 2);
        listener.AdvanceFrame();
    }
    void Start(int32_t players)
    {
        // The 2 input bytes a player are also the listener's bytesPerFrame.
        RollbackSession_StartSyncTest(&session, &listener, "quillwork", players, 2, 0, 0);
        for (int32_t n = 1; n <= players; n++) Add(n);
    }
};

TEST_F(SyncTest, ConfirmedFrameStaysAtZeroForTheFirstTwoFrames)
{
    // The single-player session answers -1 before its first advance, but a sync test already
    // answers 0. After no frame, one and two the values are 0, 0 and 1.
    Start(1);
    RollbackSession_Poll(&session);
    EXPECT_EQ(RollbackSession_GetConfirmedFrame(&session), 0);
    Frame(1);
    EXPECT_EQ(RollbackSession_GetConfirmedFrame(&session), 0);
    Frame(1);
    EXPECT_EQ(RollbackSession_GetConfirmedFrame(&session), 1);
}

TEST_F(SyncTest, ADeterministicGameReplaysEveryFrameWithoutComplaint)
{
    Start(2);
    testing::internal::CaptureStderr();
    // The input changes with every frame, so a replay given another frame's bytes would change the
    // sum.
    for (int32_t frame = 0; frame < 40; frame++) Frame(static_cast<uint8_t>(frame));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Every frame twice but the first: the sync mark starts at -1, so frame
    // 0's advance counts as the frame after a mark.
    EXPECT_EQ(listener.simulated, 79);
    // Loading a state takes steps back as well, so the 39 replays are missing here: 79 simulated
    // steps leave 40.
    EXPECT_EQ(listener.game.steps, 40);
    EXPECT_TRUE(listener.logged.empty());
    // States are logged and compared only after a checksum mismatch.
    EXPECT_EQ(listener.compared, 0);
}

TEST_F(SyncTest, NoCheckAtASyncMarkAndTheFrameAfterIt)
{
    Start(1);
    Frame(1);
    Frame(1);
    RollbackSession_MarkSyncFrame(&session, 1);
    const int32_t before = listener.simulated;
    Frame(1);
    Frame(1);
    // The two frames after the mark run once each, making 2. The next is checked again and runs
    // twice, making 4.
    EXPECT_EQ(listener.simulated - before, 2);
    Frame(1);
    EXPECT_EQ(listener.simulated - before, 4);
}

TEST_F(SyncTest, AGameReadingTheWallClockReportsTheMismatch)
{
    if (RollbackTracerAttached()) GTEST_SKIP() << "a debugger would stop at the break";
    Start(1);
    listener.readsWallClock = true;
    testing::internal::CaptureStderr();
    // The first frame is not replayed, so the second is the earliest that can show a mismatch.
    Frame(3);
    Frame(3);
    const std::string text = testing::internal::GetCapturedStderr();
    // The mismatch line alone: the break without a debugger adds nothing.
    EXPECT_THAT(text, testing::MatchesRegex("Checksum for frame 2 does not match saved \\(-?[0-9]+ != -?[0-9]+\\)\n"));
    // The state first simulated is logged before the replayed one, and the pair is then compared
    // once.
    EXPECT_EQ(listener.logged, (std::vector<std::string>{"state-original.log", "state-rollback.log"}));
    EXPECT_EQ(listener.compared, 1);
    Frame(3);  // the session goes on
    EXPECT_EQ(listener.game.steps, 3);
}

}  // namespace
