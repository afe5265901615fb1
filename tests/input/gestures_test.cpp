// Gesture recognition over the devices' button 1 and positions, with a clock
// and a display density of the test's own (100 pixels to the inch): taps and
// their counts, double taps, drags and flicks, pinches and turns, and the
// event maps the events read through event_data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/error/error_context.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/input/gesture_internal.h"
#include "runner/input/gestures.h"
#include "runner/input/io_state.h"
#include "runner/input/io_state_internal.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/room/room.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/async_event_log.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace gestures_test {

// Feeds contacts and time to the gesture recognition by hand and compares the events it raises
// with the expected ones. Hold and Lift write straight into g_InputState.current; Step then moves
// g_now on, empties g_seen and runs Gesture_Update. The events raised run LogGesture, which puts
// subtype and map into g_seen, and Step returns a copy of that. A contact has to be set before the
// Step that should see it, and stays as it is until the next Hold or Lift. LoadGame must first
// have put the pad, the room, the clock and the density in place.
struct Seen {
    int32_t subtype;
    std::map<std::string, std::string> map;
};
inline std::vector<Seen> g_seen;

// Reads g_CurrentEvent and the current data map, so it is of use only while an event is being run.
// The map is kept as text, which Value turns back into numbers.
inline void LogGesture(CInstance*, CInstance*)
{
    g_seen.push_back({g_CurrentEvent.subtype, test_support::MapText(Event_GetCurrentDataMap())});
}

inline OVCVarRow g_idRow{"", -1};
inline OVCVarRow* g_noRows[] = {nullptr};
inline OVCScriptRow g_scripts[] = {{"log", reinterpret_cast<void*>(LogGesture), &g_idRow}};

// In microseconds: Step(20) adds 20000.
int64_t g_now = 0;
int64_t FakeClock() { return g_now; }

// Devices' button 1 and raw positions as the input step leaves them.
void Hold(int32_t device, int32_t x, int32_t y)
{
    InputDevice& d = g_InputState.current.devices[device];
    d.down[0] = 1;
    d.rawX = x;
    d.rawY = y;
}
// The position stays, so a release happens where the contact was last held.
void Lift(int32_t device) { g_InputState.current.devices[device].down[0] = 0; }

class Gestures : public test_support::RunnerTest {
protected:
    // With `withEvents` off the game's object has no gesture event at all.
    void LoadGame(bool withEvents)
    {
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        // The pad names its sprite by number, 0, so the box has to get that very index.
        ASSERT_EQ(test_support::AddBoxSprite(), 0);
        m_record.scriptCount = static_cast<int32_t>(std::size(g_scripts));
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        gamedata::GameDescription game;
        gamedata::ObjectDescription pad;
        pad.name = "obj_pad";
        pad.sprite = 0;
        if (withEvents) {
            // The tap is the one local kind with a handler here. A tap on the pad is therefore
            // logged twice, local and global, while other local kinds would leave no trace in
            // g_seen.
            pad.events.push_back({EVENT_GESTURE, GESTURE_TAP, 0});
            for (int32_t kind = 0; kind < GESTURE_KIND_COUNT; ++kind)
                pad.events.push_back({EVENT_GESTURE, GESTURE_GLOBAL_BASE + kind, 0});
        } else {
            // An event of another type, so that the object differs from the usual pad in its lack
            // of gestures, not in having no events.
            pad.events.push_back({EVENT_STEP, 0, 0});
        }
        game.objects = {pad};
        const std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
        // The loader gets a block of its own, since the vector is gone when this function returns.
        auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        ASSERT_TRUE(Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())));
        // The lists are built from the loaded objects, so this follows the load; TearDown frees
        // them before it releases the game.
        Object_BuildEventLists();
        m_room = std::make_unique<CRoom>();
        m_room->m_width = 640;
        m_room->m_height = 480;
        g_RunRoom = m_room.get();
        // A 16 x 16 pad at the top-left corner.
        Command_CreateInstanceDepth(0, 0.0f, 0.0f, 0, nullptr, nullptr);
        CollisionTree_Rebuild(true);
        g_seen.clear();
        // Starts at 1 s, so the time a test before this one ran up does not carry over.
        g_now = 1000000;
        Gesture_SetClock(FakeClock);
        Gesture_SetDpi(100.0f, 100.0f);
    }

    void SetUp() override { LoadGame(true); }

    void TearDown() override
    {
        // A test may end with a contact still held, as the pinch test does with device 0; the
        // recognition lets go of it while the room and its instances still exist.
        Gesture_ClearAll();
        test_support::FreeRoomAndInstances(m_room);
        Object_FreeEventLists();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    // One step `ms` milliseconds after the last; the events it raised, as
    // "subtype" (global ones) or "L subtype" (the local tap).
    std::vector<Seen> Step(int32_t ms = 20)
    {
        // The clock moves before the update, so a release seen in this step is timed at its end.
        g_now += ms * 1000;
        g_seen.clear();
        Gesture_Update();
        return g_seen;
    }
    static std::vector<int32_t> Subtypes(const std::vector<Seen>& seen)
    {
        std::vector<int32_t> subtypes;
        for (const Seen& s : seen) subtypes.push_back(s.subtype);
        return subtypes;
    }
    static double Value(const Seen& seen, const char* key)
    {
        auto found = seen.map.find(key);
        // A missing key gives NaN, which fails EXPECT_EQ, EXPECT_GT and EXPECT_LT alike, where a 0
        // could pass for a real value.
        return found != seen.map.end() ? std::stod(found->second) : NAN;
    }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

constexpr int32_t kTap = GESTURE_GLOBAL_BASE + GESTURE_TAP;
constexpr int32_t kDoubleTap = GESTURE_GLOBAL_BASE + GESTURE_DOUBLE_TAP;

TEST_F(Gestures, ATapCountsAndASecondQuickTapIsADoubleTap)
{
    Hold(0, 5, 5);
    EXPECT_TRUE(Step().empty());
    Step();
    Lift(0);
    // The pad under the contact gets the local tap, every pad the global one.
    std::vector<Seen> seen = Step();
    ASSERT_EQ(Subtypes(seen), (std::vector<int32_t>{GESTURE_TAP, kTap}));
    EXPECT_EQ(Value(seen[1], "tapcount"), 1.0);
    EXPECT_EQ(Value(seen[1], "rawposX"), 5.0);
    EXPECT_EQ(seen[1].map.size(), 21u);

    Hold(0, 8, 6);  // 0.03 in away, within 0.1 s
    EXPECT_TRUE(Step().empty());
    Lift(0);
    // This release comes 40 ms after the first one. With tap counting on, the second tap is still
    // raised as a tap, now with count 2, and the double tap follows it.
    seen = Step();
    ASSERT_EQ(Subtypes(seen), (std::vector<int32_t>{GESTURE_TAP, kTap, kDoubleTap}));
    EXPECT_EQ(Value(seen[1], "tapcount"), 2.0);
    // After the double-tap time the count starts again.
    Step(150);
    Hold(0, 5, 5);
    Step();
    Lift(0);
    seen = Step();
    ASSERT_EQ(Subtypes(seen), (std::vector<int32_t>{GESTURE_TAP, kTap}));
    EXPECT_EQ(Value(seen[1], "tapcount"), 1.0);
}

TEST_F(Gestures, WithoutTapCountingASingleTapWaitsForTheDoubleTapTime)
{
    // With counting off a tap and a double tap exclude each other, so a first tap has to be held
    // back until no second one can come.
    g_GestureSettings.tapCount = false;
    Hold(0, 5, 5);
    Step();
    Lift(0);
    EXPECT_TRUE(Step().empty());
    EXPECT_TRUE(Step(50).empty());
    // 50 + 60 = 110 ms after the release, past the 100 ms in which a second tap would count.
    std::vector<Seen> seen = Step(60);  // past 0.1 s
    ASSERT_EQ(Subtypes(seen), (std::vector<int32_t>{GESTURE_TAP, kTap}));
    EXPECT_EQ(Value(seen[1], "tapcount"), 1.0);

    // Two quick taps: the double tap alone.
    Hold(0, 5, 5);
    Step();
    Lift(0);
    Step();
    Hold(0, 5, 5);
    Step();
    Lift(0);
    EXPECT_EQ(Subtypes(Step()), (std::vector<int32_t>{kDoubleTap}));
    // The first tap was used up by the double tap and must not turn up late.
    EXPECT_TRUE(Step(200).empty());
}

TEST_F(Gestures, HoldingStillBecomesADragThatEndsInAFlick)
{
    constexpr int32_t kDragStart = GESTURE_GLOBAL_BASE + GESTURE_DRAG_START;
    constexpr int32_t kDragging = GESTURE_GLOBAL_BASE + GESTURE_DRAGGING;
    constexpr int32_t kDragEnd = GESTURE_GLOBAL_BASE + GESTURE_DRAG_END;
    constexpr int32_t kFlick = GESTURE_GLOBAL_BASE + GESTURE_FLICK;
    // Outside the 16 x 16 pad, so local events play no part.
    Hold(0, 50, 50);
    Step();
    // Held for 100 ms, which is still too short; the next step makes it 200 ms. The default drag
    // time is thereby kept between the two.
    EXPECT_TRUE(Step(100).empty());
    std::vector<Seen> seen = Step(100);  // held 0.2 s
    ASSERT_EQ(Subtypes(seen), (std::vector<int32_t>{kDragStart}));
    EXPECT_EQ(Value(seen[0], "rawdiffX"), 0.0);
    EXPECT_EQ(Value(seen[0], "rawstartposX"), 50.0);
    EXPECT_TRUE(Step().empty());  // not moved
    Hold(0, 60, 50);
    seen = Step();
    ASSERT_EQ(Subtypes(seen), (std::vector<int32_t>{kDragging}));
    EXPECT_EQ(Value(seen[0], "rawdiffX"), 10.0);
    // 10 pixels in 20 ms: 5 in/s.
    Hold(0, 70, 50);
    // This step's dragging event is not looked at; the move matters for the speed at release.
    Step();
    Lift(0);
    // The contact does not move in the step of its release, so the flick has to come from the
    // speed of the moves before it.
    seen = Step();
    // The drag's end comes first and already says through isflick that a flick follows.
    ASSERT_EQ(Subtypes(seen), (std::vector<int32_t>{kDragEnd, kFlick}));
    EXPECT_EQ(Value(seen[0], "isflick"), 1.0);

    // Released slowly: no flick.
    Hold(0, 50, 50);
    Step();
    Step(200);
    Step();
    Hold(0, 51, 50);
    // 1 pixel in 100 ms is 0.1 in/s, against the 5 in/s of the drag above.
    Step(100);
    Lift(0);
    seen = Step(100);
    ASSERT_EQ(Subtypes(seen), (std::vector<int32_t>{kDragEnd}));
    EXPECT_EQ(Value(seen[0], "isflick"), 0.0);
}

TEST_F(Gestures, TwoTouchesMovingApartPinchOut)
{
    constexpr int32_t kStart = GESTURE_GLOBAL_BASE + GESTURE_PINCH_START;
    constexpr int32_t kOut = GESTURE_GLOBAL_BASE + GESTURE_PINCH_OUT;
    constexpr int32_t kEnd = GESTURE_GLOBAL_BASE + GESTURE_PINCH_END;
    Hold(0, 200, 200);
    Hold(1, 300, 200);
    Step();
    std::vector<int32_t> pinch;
    // The touches start 100 pixels apart and gain 20 a step: 120, 140, 160, 180.
    for (int32_t i = 1; i <= 4; ++i) {
        Hold(0, 200 - 10 * i, 200);
        Hold(1, 300 + 10 * i, 200);
        // The same moving touches may raise other gestures too, so subtypes outside kStart to kEnd
        // are passed over.
        for (const Seen& s : Step())
            if (s.subtype >= kStart && s.subtype <= kEnd) {
                pinch.push_back(s.subtype);
                if (s.subtype == kOut) {
                    EXPECT_GT(Value(s, "relativescale"), 1.0);
                    EXPECT_EQ(s.map.size(), 23u);
                }
            }
    }
    ASSERT_FALSE(pinch.empty());
    EXPECT_EQ(pinch.front(), kStart);
    EXPECT_EQ(pinch.back(), kOut);
    // One lifted touch is enough to end the pinch, though device 0 is still down, and the end must
    // come once.
    Lift(1);
    std::vector<int32_t> end;
    for (const Seen& s : Step())
        if (s.subtype >= kStart && s.subtype <= kEnd) end.push_back(s.subtype);
    EXPECT_EQ(end, (std::vector<int32_t>{kEnd}));
}

TEST_F(Gestures, ATurningPairRotatesWithoutAJumpAtTheWrap)
{
    constexpr int32_t kStart = GESTURE_GLOBAL_BASE + GESTURE_ROTATE_START;
    constexpr int32_t kRotating = GESTURE_GLOBAL_BASE + GESTURE_ROTATING;
    // Touch 1 circles touch 0 at 100 pixels, 3 degrees a step, from 350
    // degrees on (the measured angle wraps at 360).
    const auto place = [](double degrees) {
        // Sine goes to x and cosine to y, so 0 degrees lies straight below touch 0. At 350 degrees
        // the offsets are -17 and 98, which puts touch 1 at (283, 398).
        const double r = degrees * M_PI / 180.0;
        Hold(1, 300 + static_cast<int32_t>(std::lround(100 * std::sin(r))),
             300 + static_cast<int32_t>(std::lround(100 * std::cos(r))));
    };
    Hold(0, 300, 300);
    std::vector<int32_t> kinds;
    std::vector<double> relative;
    for (int32_t i = 0; i <= 10; ++i) {
        // Turns 3 and 4 stand at 359 and 362 degrees, so the wrap is crossed between them.
        place(350.0 + 3.0 * i);
        for (const Seen& s : Step(40)) {
            if (s.subtype != kStart && s.subtype != kRotating) continue;
            kinds.push_back(s.subtype);
            if (s.subtype == kRotating) relative.push_back(Value(s, "relativeangle"));
        }
    }
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), kStart);
    ASSERT_FALSE(relative.empty());
    // Taken plainly, the step from 359 to 2 degrees would be a turn of -357. The limit of 10
    // catches that and leaves room for positions rounded to whole pixels.
    for (const double r : relative) EXPECT_LT(std::fabs(r), 10.0) << r;
}

TEST_F(Gestures, TheSettingsRoundTripThroughTheirBuiltinsUnits)
{
    RValue seconds;
    RValue_InitReal(&seconds, 0.25);
    RValue result;
    RValue_InitReal(&result, 0.0);
    // The built-in takes seconds and the setting holds microseconds: 0.25 becomes 250000.
    F_GestureDragTime(result, nullptr, nullptr, 1, &seconds);
    EXPECT_EQ(g_GestureSettings.dragTime, 250000);
    F_GestureGetDragTime(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 0.25);
    // Past the 64-bit integers, or no number: the lowest one, as the processor converts.
    for (const double given : {1.0e300, -1.0e300, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        RValue_InitReal(&seconds, given);
        F_GestureDragTime(result, nullptr, nullptr, 1, &seconds);
        EXPECT_EQ(g_GestureSettings.dragTime, INT64_MIN) << given;
    }
    // 9.0e12 s is 9.0e18 microseconds, just under the 64-bit limit of about 9.22e18, so it is kept
    // exactly.
    RValue_InitReal(&seconds, 9.0e12);
    F_GestureDragTime(result, nullptr, nullptr, 1, &seconds);
    EXPECT_EQ(g_GestureSettings.dragTime, 9000000000000000000);
    // Kind 12 as a global subtype is 64 + 12; 13 is past the last kind and has no subtype.
    EXPECT_EQ(Gesture_SubtypeForKind(12, true), 76);
    EXPECT_EQ(Gesture_SubtypeForKind(13, false), -1);
}

// Replaces the base class's SetUp, so the game is loaded once, without gesture events; TearDown is
// shared.
class GesturesWithoutEvents : public Gestures {
protected:
    void SetUp() override { LoadGame(false); }
};

TEST_F(GesturesWithoutEvents, ARoomWithoutGestureEventsRunsNoRecognition)
{
    Hold(0, 5, 5);
    Step();
    // Longer than the 200 ms that start a drag in the other game, so an empty touch list means
    // that the contact was not even tracked.
    Step(300);
    EXPECT_TRUE(Gesture_Touches().empty());
    EXPECT_TRUE(Gesture_Active().empty());
}

}  // namespace gestures_test
