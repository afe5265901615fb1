#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/collections/async_queue.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"
#include "runner/events/async_events.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/instance/step_phases.h"
#include "runner/instance/step_phases_views.h"
#include "runner/room/room.h"
#include "runner/script/link_record.h"
#include "runner/shell/frame.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"
#include "tools/gamedata/game_description.h"

namespace step_phases_test {

enum TestObject : int32_t { TICKER, SILENT, ROAMER, BOXED, LISTENER, WATCHER, STRADDLER, OBJECT_COUNT };
constexpr int32_t kBoxSprite = 0;
constexpr int32_t kHttp = 62;
constexpr int32_t kNeverDispatched[] = {65, 77};

// What the events did, one line each, instances named by their creation order.
std::vector<std::string> g_log;
std::map<const CInstance*, std::string> g_names;
int32_t g_step = 0;
// The ticker that makes another in its Step of step 1, and the one that
// destroys itself in its Begin Step of step 2.
CInstance* g_maker = nullptr;
CInstance* g_quitter = nullptr;
bool g_roomChangeInBeginStep = false;
// The timeline a ticker starts on itself in its Begin Step; -1 for none.
int32_t g_timelineFromBeginStep = -1;
std::vector<int32_t> g_mapsSeen;

std::string Name(const CInstance* instance) { return g_names.count(instance) ? g_names[instance] : "?"; }

void Log(const char* what, CInstance* self) { g_log.push_back(std::to_string(g_step) + " " + what + " " + Name(self)); }

CInstance* CreateTicker()
{
    CInstance* instance = Command_CreateInstanceDepth(TICKER, 0.0f, 0.0f, 0, nullptr, nullptr);
    g_names[instance] = std::string(1, static_cast<char>('A' + g_names.size()));
    return instance;
}

void TickerCreate(CInstance* self, CInstance*)
{
    // Named by CreateTicker only after this returns.
    g_log.push_back(std::to_string(g_step) + " create");
    self->timer[0] = 3;
}
void TickerBeginStep(CInstance* self, CInstance*)
{
    Log("begin", self);
    if (g_step == 2 && self == g_quitter) Instance_DestroyWithEvents(self);
    if (g_roomChangeInBeginStep) g_NewRoomCode = 3;
    if (g_timelineFromBeginStep >= 0 && g_step == 1) {
        InstancePathRecord* record = self->Path();
        record->i_timelineindex = g_timelineFromBeginStep;
        record->i_timelineposition = 0.0f;
        record->i_timelinespeed = 1.0f;
        self->m_Instflags |= INSTANCE_TIMELINE_RUNNING;
    }
}
void TickerStep(CInstance* self, CInstance*)
{
    Log("step", self);
    if (g_step == 1 && self == g_maker) CreateTicker();
}
void TickerEndStep(CInstance* self, CInstance*) { Log("end", self); }
void TickerAlarm(CInstance* self, CInstance*) { Log("alarm", self); }
void TickerDestroy(CInstance* self, CInstance*)
{
    Log("destroy", self);
    // Still listed while the phase that destroyed it runs.
    EXPECT_TRUE(g_RunRoom->m_Active.Contains(self));
}
void Outside(CInstance* self, CInstance*) { Log("outside", self); }
void Boundary(CInstance* self, CInstance*) { Log("boundary", self); }
void Http(CInstance* self, CInstance*)
{
    Log("http", self);
    g_mapsSeen.push_back(g_AsyncEventCurrentMap);
    // Asks for a room change: the rest still get the event.
    g_NewRoomCode = 4;
    // Posted now, dispatched later in the same walk.
    if (g_mapsSeen.size() == 1) AsyncEvent_Post(9, kHttp);
}
void Never(CInstance* self, CInstance*) { Log("never", self); }
void Moment(CInstance* self, CInstance*) { Log("moment", self); }
// Outside View 0 swaps the visible view: view 1 is shown and view 0 hidden.
void SwapViews(CInstance* self, CInstance*)
{
    Log("outside view 0", self);
    g_RunRoom->m_Views[0].visible = false;
    g_RunRoom->m_Views[1].visible = true;
}
void OutsideView1(CInstance* self, CInstance*) { Log("outside view 1", self); }
void BoundaryView0(CInstance* self, CInstance*) { Log("boundary view 0", self); }
void BoundaryView1(CInstance* self, CInstance*) { Log("boundary view 1", self); }

OVCVarRow g_idRow{"", -1};
OVCVarRow* g_noRows[] = {nullptr};
enum Code : int32_t {
    CREATE,
    BEGIN,
    STEP,
    END,
    ALARM,
    DESTROY,
    OUTSIDE,
    BOUNDARY,
    HTTP,
    NEVER,
    MOMENT,
    SWAP_VIEWS,
    OUTSIDE_VIEW_1,
    BOUNDARY_VIEW_0,
    BOUNDARY_VIEW_1,
};
OVCScriptRow g_scripts[] = {
    {"create", reinterpret_cast<void*>(TickerCreate), &g_idRow},
    {"begin", reinterpret_cast<void*>(TickerBeginStep), &g_idRow},
    {"step", reinterpret_cast<void*>(TickerStep), &g_idRow},
    {"end", reinterpret_cast<void*>(TickerEndStep), &g_idRow},
    {"alarm", reinterpret_cast<void*>(TickerAlarm), &g_idRow},
    {"destroy", reinterpret_cast<void*>(TickerDestroy), &g_idRow},
    {"outside", reinterpret_cast<void*>(Outside), &g_idRow},
    {"boundary", reinterpret_cast<void*>(Boundary), &g_idRow},
    {"http", reinterpret_cast<void*>(Http), &g_idRow},
    {"never", reinterpret_cast<void*>(Never), &g_idRow},
    {"moment", reinterpret_cast<void*>(Moment), &g_idRow},
    {"swap_views", reinterpret_cast<void*>(SwapViews), &g_idRow},
    {"outside_view_1", reinterpret_cast<void*>(OutsideView1), &g_idRow},
    {"boundary_view_0", reinterpret_cast<void*>(BoundaryView0), &g_idRow},
    {"boundary_view_1", reinterpret_cast<void*>(BoundaryView1), &g_idRow},
};

gamedata::GameDescription TestGame()
{
    gamedata::GameDescription game;
    gamedata::ObjectDescription ticker;
    ticker.name = "obj_ticker";
    ticker.events = {{EVENT_CREATE, 0, CREATE},
                     {EVENT_STEP, EVENT_STEP_BEGIN, BEGIN},
                     {EVENT_STEP, EVENT_STEP_NORMAL, STEP},
                     {EVENT_STEP, EVENT_STEP_END, END},
                     {EVENT_ALARM, 0, ALARM},
                     {EVENT_ALARM, 1, -1},  // no code: still counted down
                     {EVENT_DESTROY, 0, DESTROY}};
    gamedata::ObjectDescription silent;
    silent.name = "obj_silent";
    gamedata::ObjectDescription roamer;
    roamer.name = "obj_roamer";
    roamer.events = {{EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, OUTSIDE},
                     {EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, BOUNDARY}};
    gamedata::ObjectDescription boxed = roamer;
    boxed.name = "obj_boxed";
    boxed.sprite = kBoxSprite;
    gamedata::ObjectDescription listener;
    listener.name = "obj_listener";
    listener.events = {{EVENT_OTHER, kHttp, HTTP}};
    for (int32_t subtype : kNeverDispatched) listener.events.push_back({EVENT_OTHER, subtype, NEVER});
    gamedata::ObjectDescription watcher;
    watcher.name = "obj_watcher";
    watcher.events = {{EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW_0, SWAP_VIEWS},
                      {EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW_0 + 1, OUTSIDE_VIEW_1}};
    gamedata::ObjectDescription straddler;
    straddler.name = "obj_straddler";
    straddler.sprite = kBoxSprite;
    straddler.events = {{EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW_0, BOUNDARY_VIEW_0},
                        {EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW_0 + 1, BOUNDARY_VIEW_1}};
    game.objects = {ticker, silent, roamer, boxed, listener, watcher, straddler};
    game.timelines = {gamedata::TimelineDescription{"tl_blink", {{1, ALARM}, {3, OUTSIDE}, {5, BOUNDARY}}},
                      gamedata::TimelineDescription{"tl_now", {{0, MOMENT}, {1, MOMENT}}}};
    return game;
}

class StepPhases : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        ErrorSettings_SetHeadless(true);
        Sprite_FreeAll();
        ASSERT_EQ(test_support::AddBoxSprite(), kBoxSprite);

        m_record.scriptCount = static_cast<int32_t>(std::size(g_scripts));
        m_record.scripts = g_scripts;
        m_record.varNames = g_noRows;
        m_record.builtinRefs = g_noRows;
        g_pLinkRecord = &m_record;
        ASSERT_TRUE(test_support::LoadWriterGame(TestGame()));
        Object_BuildEventLists();

        m_room = std::make_unique<CRoom>();
        m_room->m_width = 640;
        m_room->m_height = 480;
        g_RunRoom = m_room.get();
        CollisionTree_Rebuild(true);
        g_log.clear();
        g_names.clear();
        g_mapsSeen.clear();
        g_step = 0;
        g_maker = g_quitter = nullptr;
        g_roomChangeInBeginStep = false;
        g_timelineFromBeginStep = -1;
    }

    void TearDown() override
    {
        test_support::FreeRoomAndInstances(m_room);
        Object_FreeEventLists();
        test_support::ReleaseGame();
        Sprite_FreeAll();
    }

    CInstance* Create(int32_t object, float x = 0.0f, float y = 0.0f)
    {
        CInstance* instance = Command_CreateInstanceDepth(object, x, y, 0, nullptr, nullptr);
        g_names[instance] = std::to_string(object) + "@" + std::to_string(static_cast<int>(x));
        return instance;
    }

    OVCLinkRecord m_record{};
    std::unique_ptr<CRoom> m_room;
};

TEST_F(StepPhases, ThreeStepsRunThePhasesInOrderWithCreationsAndDestructionsTakingEffectAtTheRightPhase)
{
    g_maker = CreateTicker();    // A
    g_quitter = CreateTicker();  // B
    g_log.clear();
    for (g_step = 1; g_step <= 3; ++g_step) Run_Update();

    const std::vector<std::string> expected = {
        // C is made in A's Step: its Create runs at once, the Step phase
        // that made it passes it over, the End Step phase does not.
        "1 begin A",
        "1 begin B",
        "1 step A",
        "1 create",
        "1 step B",
        "1 end A",
        "1 end B",
        "1 end C",
        // B destroys itself in its Begin Step and is gone from the next phase on.
        "2 begin A",
        "2 begin B",
        "2 destroy B",
        "2 begin C",
        "2 step A",
        "2 step C",
        "2 end A",
        "2 end C",
        // A's alarm, set to 3 by its Create, fires in the third alarm phase; C's is one step behind.
        "3 begin A",
        "3 begin C",
        "3 alarm A",
        "3 step A",
        "3 step C",
        "3 end A",
        "3 end C",
    };
    EXPECT_EQ(g_log, expected);
    // B, destroyed, stays listed until the frame's draw block removes it.
    EXPECT_EQ(m_room->m_Active.count, 3);
    m_room->RemoveDeadInstances();
    EXPECT_EQ(m_room->m_Active.count, 2);
    EXPECT_EQ(Object_Get(TICKER)->m_ownInstances.count, 2);
    EXPECT_EQ(g_maker->timer[0], 0);
    // The room let go of B; nothing else holds it.
    g_quitter->PreFree();
    OVObjectBase_Free(g_quitter, false);
}

TEST_F(StepPhases, ARoomChangeEndsTheUpdateAfterThePhaseThatAskedForIt)
{
    CreateTicker();
    g_log.clear();
    g_roomChangeInBeginStep = true;
    g_step = 1;
    Run_Update();
    EXPECT_EQ(g_log, std::vector<std::string>{"1 begin A"});
}

TEST_F(StepPhases, AlarmsCountDownOnlyForObjectsWithTheEventAndFireOnReachingZero)
{
    CInstance* ticker = CreateTicker();
    CInstance* silent = Create(SILENT);
    g_log.clear();
    struct Case {
        int32_t alarm;
        int32_t set;
        std::vector<int32_t> afterEachPhase;
    };
    const Case cases[] = {
        {0, 2, {1, 0, -1}},                         // fires in the second phase
        {0, 0, {-1, -1, -1}},                       // 0 becomes -1 without firing
        {0, -1, {-1, -1, -1}}, {1, 2, {1, 0, -1}},  // an event without code still counts down
        {2, 5, {5, 5, 5}},                          // no Alarm 2 event: left alone
    };
    for (const Case& c : cases) {
        for (CInstance* instance : {ticker, silent}) instance->timer[c.alarm] = c.set;
        std::vector<int32_t> seen;
        for (size_t phase = 0; phase < c.afterEachPhase.size(); ++phase) {
            HandleAlarm();
            seen.push_back(ticker->timer[c.alarm]);
            EXPECT_EQ(silent->timer[c.alarm], c.set);
        }
        EXPECT_EQ(seen, c.afterEachPhase) << "alarm " << c.alarm << " set to " << c.set;
        ticker->timer[c.alarm] = -1;
    }
    // Only the first case reached 0 in alarm 0 through a decrement.
    EXPECT_EQ(g_log, std::vector<std::string>{"0 alarm A"});
}

// A timeline of the file runs its moments' code on the steps that pass them;
// a cleared moment leaves an empty entry that the step passes over.
TEST_F(StepPhases, AnInstanceRunsTheMomentsOfItsTimelineFromTheFile)
{
    CInstance* instance = Create(SILENT);
    InstancePathRecord* record = instance->Path();
    record->i_timelineindex = 0;
    record->i_timelinespeed = 1.0f;
    instance->m_Instflags |= INSTANCE_TIMELINE_RUNNING;
    g_log.clear();
    for (g_step = 1; g_step <= 4; ++g_step) Run_Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"2 alarm 1@0", "4 outside 1@0"}));

    // Moments 3, 5 and an empty one that keeps step 5.
    TimeLine_Get(0)->RemoveMoment(1);
    ASSERT_EQ(TimeLine_Get(0)->GetMomentCount(), 3);
    EXPECT_EQ(TimeLine_Get(0)->GetMomentEvent(2), 0u);
    instance->m_Instflags |= INSTANCE_TIMELINE_LOOPS;
    g_log.clear();
    for (; g_step <= 10; ++g_step) Run_Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"6 boundary 1@0", "10 outside 1@0"}));
}

// No instance ran a timeline when the step began: the phase still runs, so
// a timeline started in Begin Step runs its moment 0 in that same step.
TEST_F(StepPhases, ATimelineStartedInBeginStepRunsItsFirstMomentInThatStep)
{
    CreateTicker();
    g_log.clear();
    g_timelineFromBeginStep = 1;
    for (g_step = 1; g_step <= 2; ++g_step) Run_Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"1 begin A", "1 moment A", "1 step A", "1 end A", "2 begin A",
                                               "2 moment A", "2 step A", "2 end A"}));
}

TEST_F(StepPhases, OutsideRoomFiresOncePerExitAndBoundaryEveryStepItHolds)
{
    // One instance judged by its position, one by its 16 x 16 box.
    CInstance* point = Create(ROAMER, 600.0f, 100.0f);
    CInstance* boxed = Create(BOXED, 600.0f, 100.0f);
    struct Case {
        float x;
        bool pointOutside;
        bool pointBoundary;
        bool boxOutside;
        bool boxBoundary;
    };
    const Case cases[] = {
        {600.0f, false, false, false, false},
        {630.0f, false, false, false, true},   // the box reaches past the right edge
        {640.0f, false, false, false, true},   // a point on the edge is inside
        {641.0f, true, true, true, true},      // out: both fire
        {700.0f, false, true, false, true},    // still out: only the boundary again
        {600.0f, false, false, false, false},  // back in
        {650.0f, true, true, true, true},      // out again: fires again
    };
    for (const Case& c : cases) {
        for (CInstance* instance : {point, boxed}) {
            instance->i_x = c.x;
            instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
        }
        g_log.clear();
        HandleOther();
        std::vector<std::string> expected;
        if (c.pointOutside) expected.push_back("0 outside " + Name(point));
        if (c.boxOutside) expected.push_back("0 outside " + Name(boxed));
        if (c.pointBoundary) expected.push_back("0 boundary " + Name(point));
        if (c.boxBoundary) expected.push_back("0 boundary " + Name(boxed));
        EXPECT_EQ(g_log, expected) << "x = " << c.x;
    }
}

// Moments at the given times, recording the step in which each ran.
struct FakeTimeline {
    std::vector<int32_t> times;
    std::vector<std::pair<int32_t, int32_t>> ran;  // moment time, step
    int32_t step = 0;
    CInstance* instance = nullptr;
    float jumpTo = -1.0f;  // a moment at time 10 sets the position here when not negative

    TimelineMoments Moments()
    {
        return {static_cast<int32_t>(times.size()),
                [](void* context, int32_t moment) { return static_cast<FakeTimeline*>(context)->times[moment]; },
                [](void* context, int32_t moment) {
                    auto* timeline = static_cast<FakeTimeline*>(context);
                    timeline->ran.emplace_back(timeline->times[moment], timeline->step);
                    if (timeline->times[moment] == 10 && timeline->jumpTo >= 0.0f)
                        timeline->instance->pPath->i_timelineposition = timeline->jumpTo;
                },
                this};
    }
};

TEST_F(StepPhases, ATimelineRunsEachMomentInTheStepThatReachesItInEitherDirection)
{
    CInstance* instance = Create(SILENT);
    InstancePathRecord* record = instance->Path();
    struct Case {
        const char* what;
        float start;
        float speed;
        bool loops;
        float jumpTo;
        int32_t steps;
        std::vector<std::pair<int32_t, int32_t>> ran;
        float endPosition;
    };
    const Case cases[] = {
        {"forward", 0.0f, 1.0f, false, -1.0f, 21, {{0, 1}, {10, 11}, {20, 21}}, 21.0f},
        {"backward", 20.0f, -1.0f, false, -1.0f, 21, {{20, 1}, {10, 11}, {0, 21}}, -1.0f},
        {"looping past the last moment", 0.0f, 1.0f, true, -1.0f, 22, {{0, 1}, {10, 11}, {20, 21}, {0, 22}}, 1.0f},
        {"faster than one moment a step", 0.0f, 15.0f, false, -1.0f, 2, {{0, 1}, {10, 1}, {20, 2}}, 30.0f},
        // The moment moves the position: the step's advance is not added.
        {"a moment that jumps", 10.0f, 1.0f, false, 3.0f, 1, {{10, 1}}, 3.0f},
    };
    for (const Case& c : cases) {
        FakeTimeline timeline;
        timeline.times = {0, 10, 20};
        timeline.instance = instance;
        timeline.jumpTo = c.jumpTo;
        record->i_timelineposition = c.start;
        record->i_timelineprevposition = c.start;
        record->i_timelinespeed = c.speed;
        instance->m_Instflags = c.loops ? instance->m_Instflags | INSTANCE_TIMELINE_LOOPS
                                        : instance->m_Instflags & ~INSTANCE_TIMELINE_LOOPS;
        for (timeline.step = 1; timeline.step <= c.steps; ++timeline.step)
            Timeline_StepInstance(instance, timeline.Moments());
        EXPECT_EQ(timeline.ran, c.ran) << c.what;
        EXPECT_EQ(record->i_timelineposition, c.endPosition) << c.what;
    }

    // Speed 0: the moments between a position that game code wrote and the previous one.
    FakeTimeline still;
    still.times = {0, 10, 20};
    record->i_timelinespeed = 0.0f;
    record->i_timelineprevposition = 5.0f;
    record->i_timelineposition = 20.0f;
    Timeline_StepInstance(instance, still.Moments());
    EXPECT_EQ(still.ran, (std::vector<std::pair<int32_t, int32_t>>{{10, 0}}));
    EXPECT_EQ(record->i_timelineposition, 20.0f);
    EXPECT_EQ(record->i_timelineprevposition, 20.0f);
}

// The inverse view-projection matrix of a camera looking at a w x h view
// centred on (cx, cy) and turned by the angle, as the view cameras build it.
std::vector<float> InverseViewMatrix(float cx, float cy, float w, float h, float degrees)
{
    const float radians = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {w / 2 * c, w / 2 * s, 0, 0, -h / 2 * s, h / 2 * c, 0, 0, 0, 0, 1, 0, cx, cy, 0, 1};
}

TEST_F(StepPhases, AViewIsLeftOrTouchedByItsTurnedShapeNotOnlyByItsRectangle)
{
    const ViewShape upright = ViewShape_FromInverseMatrix(InverseViewMatrix(320, 240, 640, 480, 0).data());
    EXPECT_EQ(upright.minX, 0);
    EXPECT_EQ(upright.maxX, 640);
    EXPECT_EQ(upright.minY, 0);
    EXPECT_EQ(upright.maxY, 480);
    // Turned 45 degrees: a diamond reaching about 141 from its centre along the axes.
    const ViewShape turned = ViewShape_FromInverseMatrix(InverseViewMatrix(320, 240, 200, 200, 45).data());
    const ViewShape noCamera;

    struct PointCase {
        const ViewShape* view;
        float x;
        float y;
        bool outside;
    };
    const PointCase points[] = {
        {&upright, 320, 240, false}, {&upright, 640, 480, false}, {&upright, 641, 240, true},
        {&upright, 320, -1, true},   {&turned, 330, 120, false},  {&turned, 420, 120, true},  // inside its rectangle
        {&noCamera, 0, 0, false},    {&noCamera, 1, 0, true},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(ViewShape_PointOutside(*c.view, c.x, c.y), c.outside) << c.x << ", " << c.y;

    struct BoxCase {
        const ViewShape* view;
        float box[4];
        bool outside;
        bool boundary;
    };
    const BoxCase boxes[] = {
        {&upright, {100, 100, 116, 116}, false, false}, {&upright, {630, 100, 646, 116}, false, true},
        {&upright, {650, 100, 666, 116}, true, false},  {&turned, {312, 232, 328, 248}, false, false},  // at the centre
        {&turned, {440, 220, 470, 260}, false, true},  // across the right tip
        {&turned, {420, 110, 436, 126}, true, false},  // inside the rectangle, beyond an edge
        {&noCamera, {-5, -5, 5, 5}, false, true},
    };
    for (const BoxCase& c : boxes) {
        EXPECT_EQ(ViewShape_BoxOutside(*c.view, c.box), c.outside) << c.box[0] << ", " << c.box[1];
        EXPECT_EQ(ViewShape_BoxOnBoundary(*c.view, c.box), c.boundary) << c.box[0] << ", " << c.box[1];
    }
}

// Each view's visibility is read as its events come up: a view that an
// earlier Outside View event shows is tested in the same phase, and one it
// hides gets no Boundary View event. Neither view has a camera, so both are
// the empty box at (0, 0).
TEST_F(StepPhases, AViewShownOrHiddenByAnOutsideViewEventCountsForTheViewsAfterIt)
{
    m_room->m_enableViews = true;
    m_room->m_Views[0].visible = true;
    Create(WATCHER, 100.0f, 100.0f);
    Create(STRADDLER, -5.0f, -5.0f);  // its box reaches across (0, 0)
    g_step = 1;
    HandleOther();
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"1 outside view 0 5@100", "1 outside view 1 5@100", "1 boundary view 1 6@-5"}));
}

TEST_F(StepPhases, AsynchronousEventsReachEveryListenerWithTheirMapEvenAfterARoomChangeRequest)
{
    Create(LISTENER, 1.0f);
    Create(LISTENER, 2.0f);
    AsyncEvent_Post(7, kHttp);
    for (int32_t subtype : kNeverDispatched) AsyncEvent_Post(8, subtype);
    AsyncEvent_ProcessRequests();
    // What the first event posted comes in the same step, after it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"0 http 4@1", "0 http 4@2", "0 http 4@1", "0 http 4@2"}));
    EXPECT_EQ(g_mapsSeen, (std::vector<int32_t>{7, 7, 9, 9}));
    EXPECT_EQ(g_AsyncEventCurrentMap, -1);
    g_log.clear();
    AsyncEvent_ProcessRequests();
    EXPECT_TRUE(g_log.empty());
}

// The list update applies the changes of object; the destroyed stay in the
// lists until a removal of the dead (the frame's draw block) takes them.
TEST_F(StepPhases, TheListUpdateAppliesChangesOfObjectAndLeavesTheDestroyed)
{
    CInstance* changing = Create(SILENT);
    CInstance* doomed = Create(SILENT, 5.0f);
    Command_ChangeInstance(changing, ROAMER, false);
    Instance_DestroyWithEvents(doomed);
    // Until the update the lists are as they were.
    EXPECT_EQ(Object_Get(SILENT)->m_ownInstances.count, 2);
    EXPECT_EQ(m_room->m_Active.count, 2);

    UpdateActiveLists();
    EXPECT_EQ(Object_Get(SILENT)->m_ownInstances.count, 1);
    EXPECT_EQ(Object_Get(ROAMER)->m_ownInstances.count, 1);
    EXPECT_EQ(m_room->m_Active.count, 2);
    EXPECT_EQ(g_DestroyedInstanceCount, 1);
    EXPECT_EQ(g_RelinkList.count, 0);

    m_room->RemoveDeadInstances();
    EXPECT_EQ(Object_Get(SILENT)->m_ownInstances.count, 0);
    EXPECT_EQ(m_room->m_Active.count, 1);
    EXPECT_EQ(Instance_FindById(doomed->i_id), nullptr);
    EXPECT_EQ(g_DestroyedInstanceCount, 0);
    // The room no longer holds it: the collector frees it.
    doomed->PreFree();
    OVObjectBase_Free(doomed, false);
}

}  // namespace step_phases_test
