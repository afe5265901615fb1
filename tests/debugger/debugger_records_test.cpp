// The debugger's records: values, structs along their prototypes, the
// instance record's bytes, data-structure pages and the element setters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_records.h"
#include "runner/core/timing.h"
#include "runner/instance/instance.h"
#include "runner/physics/physics_body.h"
#include "runner/physics/physics_world.h"
#include "tests/debugger/debugger_test_support.h"

namespace debugger_test {

using Records = DebuggerTest;

RValue Real(double d)
{
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}

// Reserves an id in the table and puts the structure in that slot, which is how the record code,
// given just a kind and an id, comes to find it.
template <typename T>
int32_t Store(DsSlotTable* table, T* structure)
{
    // The reserve comes before slots is read, so the store stays right even if reserving changes
    // the array.
    const int32_t id = DsSlotTable_Reserve(table);
    table->slots[id] = structure;
    return id;
}

// Each value equals its index, so the first value of a page tells where the page began: a page
// from 100 starts with 100.0.
int32_t ListOf(int32_t count)
{
    auto* list = new CDS_List;
    for (int32_t i = 0; i < count; ++i) {
        RValue v = Real(i);
        list->Add(&v);
    }
    return Store(&g_DsLists, list);
}

// Cell (x, y) holds x * 1000 + y, so a value names its own cell: 4029 is column 4, row 29. This
// holds for heights up to 1000.
int32_t GridOf(int32_t width, int32_t height)
{
    auto* grid = new CDS_Grid;
    grid->SetSize(width, height);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            RValue v = Real(x * 1000 + y);
            grid->OpAt(0, DS_GRID_SET, x, y, &v);
        }
    }
    return Store(&g_DsGrids, grid);
}

// The page of one structure: its header words and the reals it sends.
struct Page {
    // A list's full size or a grid's width, whichever part is sent; 0xFFFFFFFF when the id names
    // no structure.
    uint32_t first = 0;
    // For a list, the number of values in this page.
    uint32_t second = 0;
    // The number of columns sent; read for grids alone and left 0 for the other kinds.
    uint32_t third = 0;
    std::vector<double> values;
};

// Sends one page into memory and reads it back. The caller must say whether the kind is a grid,
// since a grid's header has three words and the others' two; the wrong choice would shift the
// reading of every value by four bytes.
Page PageOf(uint32_t kind, int32_t id, int32_t start, bool grid)
{
    std::vector<uint8_t> bytes;
    DebugWriter out(&bytes);
    Debug_SendDsPages(out, kind, id, start);
    DebugReader in(bytes.data(), bytes.data() + bytes.size());
    Page page;
    page.first = in.U32();
    page.second = in.U32();
    if (grid) page.third = in.U32();
    // A real takes 12 bytes, a 4-byte kind and an 8-byte double, so a page of 50 has 600 bytes
    // after its header. Structures paged here must hold reals, as other kinds differ in length.
    while (in.Left() >= 12) {
        EXPECT_EQ(in.U32(), static_cast<uint32_t>(VALUE_REAL));
        page.values.push_back(in.F64());
    }
    EXPECT_EQ(in.Left(), 0u);
    return page;
}

// Compares whole records byte for byte: the kind comes first, little-endian, and the kind decides
// what follows. A string sends its length with the terminator counted, so "ab" gives 3, and
// undefined sends nothing after its kind.
TEST_F(Records, ValueRecords)
{
    struct Case {
        RValue value;
        std::vector<uint8_t> bytes;
    };
    RValue text;
    RValue_InitString(&text, "ab");
    RValue i32;
    // The 64-bit member is cleared before the 32-bit one is set, so that no leftover bits sit
    // beside the -2. The expected record carries four bytes of value, not eight.
    i32.v64 = 0;
    i32.v32 = -2;
    i32.flags = 0;
    i32.kind = VALUE_INT32;
    RValue undefined;
    RValue_InitUndefined(&undefined);
    RValue i64;
    i64.v64 = 0x0102030405060708;
    i64.flags = 0;
    i64.kind = VALUE_INT64;
    const Case cases[] = {
        {Real(1.0), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {text, {1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0}},
        {i32, {7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {undefined, {5, 0, 0, 0}},
        {i64, {10, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        DebugWriter out(&bytes);
        Debug_WriteValue(out, &c.value);
        EXPECT_EQ(bytes, c.bytes) << RValue_KindName(&c.value);
    }
    // Released after the loop, because the case made from this string is still written out there.
    RValue_Release(&text);
}

TEST_F(Records, AStructRecordAndMethodPrototypesContributingNothing)
{
    OVObjectBase* object = gc_test::NewStruct();
    // Rooted because nothing but this local pointer refers to the struct, and the collector must
    // not take it while the test works on it.
    GC_AddRoot(object);
    OVObjectBase_SetMemberReal(object, "hp", 12, 0);
    // Alone, without the prototype plain structs share.
    OVObjectBase* const shared = object->m_pPrototype;
    // With the shared prototype cut off, the record's member count is exactly what the test sets.
    // The pointer is kept in shared and put back before the root is removed.
    object->m_pPrototype = nullptr;
    std::vector<uint8_t> bytes;
    DebugWriter out(&bytes);
    Debug_WriteStruct(out, object, true);
    // 23 bytes: a member count of 1, the name's length 3 with its terminator, "hp", then the value
    // record of 12.0 as a kind and a double.
    const std::vector<uint8_t> golden = {1, 0, 0, 0, 3, 0, 0, 0, 'h', 'p', 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0x28, 0x40};
    EXPECT_EQ(bytes, golden);

    // A prototype of class "[[Method]]" adds nothing; another adds its members.
    OVObjectBase* prototype = gc_test::NewStruct();
    GC_AddRoot(prototype);
    OVObjectBase_SetMemberReal(prototype, "speed", 3, 0);
    prototype->m_pPrototype = nullptr;
    object->m_pPrototype = prototype;
    // The order of the pairs matters: the bytes of the last pass, the "Object" one with two
    // members, are read again after the loop.
    for (const auto& [className, count] : {std::pair{"[[Method]]", 1u}, std::pair{"Object", 2u}}) {
        prototype->m_pClassName = className;
        bytes.clear();
        Debug_WriteStruct(out, object, true);
        DebugReader in(bytes.data(), bytes.data() + bytes.size());
        EXPECT_EQ(in.U32(), count) << className;
    }
    // The prototype's member answers its value as the struct reads it.
    DebugReader in(bytes.data(), bytes.data() + bytes.size());
    std::vector<char> text;
    in.U32();
    // Each name is compared before the next String call, since both calls are given the same
    // buffer.
    EXPECT_STREQ(in.String(&text), "hp");
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(in.F64(), 12.0);
    EXPECT_STREQ(in.String(&text), "speed");
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(VALUE_REAL)) << "not an unset record";
    EXPECT_EQ(in.F64(), 3.0);
    object->m_pPrototype = shared;
    prototype->m_pPrototype = shared;
    bytes.clear();
    // With false as the last argument the record is a bare count of zero, although the struct
    // still has its member.
    Debug_WriteStruct(out, object, false);
    EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));
    GC_RemoveRoot(prototype);
    GC_RemoveRoot(object);
}

// The expected bytes come from the same DebugWriter, so this pins the order and width of the
// fields, while the encoding of values is pinned by literal bytes in ValueRecords. Fields the
// record reads are set here by hand rather than left to the constructor.
TEST_F(Records, InstanceRecordBytes)
{
    auto* instance = new CInstance(3.5f, -2.0f, 100123, 4, false);
    instance->m_Instflags = INSTANCE_VISIBLE | INSTANCE_SOLID;
    instance->i_spriteindex = -1;
    instance->i_direction = 90.0f;
    instance->i_friction = 0.0f;
    instance->i_gravity = 0.0f;
    instance->i_gravitydir = 270.0f;
    instance->i_hspeed = 0.0f;
    instance->i_vspeed = 0.0f;
    instance->i_speed = 0.0f;
    instance->i_xprevious = 1.0f;
    instance->i_yprevious = 2.0f;
    instance->i_imagealpha = 0.5f;
    instance->i_imageangle = 0.0f;
    instance->i_imageblend = 0xFFFFFF;
    instance->i_imageindex = 0.0f;
    instance->i_imagespeed = 1.0f;
    instance->i_imagescalex = 1.0f;
    instance->i_imagescaley = 1.0f;
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) instance->timer[i] = -1;
    // One alarm differs from the rest, so a shifted or reordered alarm block shows up in the
    // comparison.
    instance->timer[3] = 9;
    instance->i_xstart = 3.5f;
    instance->i_ystart = -2.0f;
    instance->i_depth = -10.0f;
    instance->i_maskindex = -1;
    for (float& edge : instance->i_bbox) edge = 0.0f;
    instance->m_layerId = 7;

    std::vector<uint8_t> bytes;
    DebugWriter out(&bytes);
    Debug_WriteInstance(out, instance);

    std::vector<uint8_t> golden;
    DebugWriter expect(&golden);
    // The comma operator evaluates left to right, so the fields are appended in the order they are
    // written here.
    expect.U32(100123), expect.U32(4), expect.F32(3.5f), expect.F32(-2.0f);
    // Direction 90, gravity direction 270 and the previous position 1, 2 stand out among zeros,
    // which reveals a field that has moved.
    for (float v : {90.0f, 0.0f, 0.0f, 270.0f, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f}) expect.F32(v);
    expect.U32(0xFFFFFFFF), expect.F32(0.5f), expect.F32(0.0f), expect.U32(0xFFFFFF);
    expect.F32(0.0f), expect.U32(0), expect.F32(1.0f), expect.F32(1.0f), expect.F32(1.0f);
    // The 12 is written out rather than taken from INSTANCE_ALARM_COUNT, so a change of that
    // constant fails here instead of silently changing the record. An idle alarm's -1 goes out as
    // 0xFFFFFFFF.
    for (int32_t i = 0; i < 12; ++i) expect.U32(i == 3 ? 9 : 0xFFFFFFFF);
    expect.U32(0xFFFFFFFF);  // no path: index, positions, end action, scale 1, speed, orientation
    for (float v : {0.0f, 0.0f}) expect.F32(v);
    expect.U32(0), expect.F32(1.0f), expect.F32(0.0f), expect.F32(0.0f);
    expect.F32(3.5f), expect.F32(-2.0f);
    expect.U32(0), expect.F32(-10.0f), expect.U32(1), expect.S32(-1), expect.U32(1);
    for (int32_t i = 0; i < 8; ++i) expect.F32(0.0f);  // box, then the sprite's size and origin
    // From here come the 18 words of an absent physics body, the same length the physics test
    // checks. As 0 and 0.0f have equal bytes, the mix of U32 and F32 only describes the layout.
    expect.U32(0), expect.U32(0);  // no physics body
    for (int32_t i = 0; i < 8; ++i) expect.F32(0.0f);
    expect.U32(0), expect.F32(0.0f), expect.F32(0.0f), expect.U32(0), expect.U32(0), expect.F32(0.0f), expect.F32(0.0f),
        expect.U32(0);
    expect.U32(0xFFFFFFFF), expect.U32(0), expect.F32(1.0f), expect.F32(-1.0f), expect.U32(0);  // no timeline
    // The layer id, an integer 7 in the instance, is sent as a float.
    expect.F32(7.0f);
    expect.U32(VALUE_UNDEFINED);  // no sequence instance
    expect.U32(0);                // no variables
    EXPECT_EQ(bytes, golden);

    instance->PreFree();
    OVObjectBase_Free(instance, false);
}

// The world's scale of 0.1 metres a pixel turns 1 metre a second into 10 pixels a second, and at
// 30 frames a second that is 10 / 30 pixels a step. Both forms are in the record.
TEST_F(Records, PhysicsFieldsComeFromTheBodyInRoomUnits)
{
    CPhysicsWorld world(0.1f, 30);
    auto* instance = new CInstance(20.0f, 30.0f, 100124, 4, false);
    CPhysicsFixture fixture;
    fixture.SetBoxShape(0.8f, 0.8f);
    // A density above zero gives the body mass, which the dynamic and mass checks below rely on.
    fixture.density = 1.0f;
    ASSERT_GE(world.BindFixture(&fixture, instance, 0.0f, 0.0f, false), 0);
    ASSERT_NE(instance->m_pPhysicsObject, nullptr);
    PhysicsObject_SetLinearVelocity(instance->m_pPhysicsObject, 1.0f, -2.0f);  // metres a second
    PhysicsObject_SetAngularVelocityDegrees(instance->m_pPhysicsObject, 90.0f);
    PhysicsObject_SetBullet(instance->m_pPhysicsObject, true);
    // Must be set before the record is written, because the speeds per step depend on the clock's
    // rate.
    GameClock_SetFPS(&g_GameClock, 30);

    std::vector<uint8_t> bytes;
    DebugWriter out(&bytes);
    Debug_WritePhysicsBody(out, instance->m_pPhysicsObject, &world);
    // The second record follows the first in the same bytes, so what is left after reading the
    // first is exactly the record of a missing body.
    Debug_WritePhysicsBody(out, nullptr, &world);
    // The clock is global, so its rate is put back for other tests; the records are already
    // written.
    GameClock_SetFPS(&g_GameClock, 0);
    DebugReader in(bytes.data(), bytes.data() + bytes.size());
    auto f32 = [&in] {
        const uint32_t bits = in.U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    };
    EXPECT_EQ(in.U32(), 1u);  // bullet
    EXPECT_EQ(in.U32(), 0u);  // fixed rotation
    EXPECT_NEAR(f32(), 90.0f, 1e-3f);
    EXPECT_NEAR(f32(), 10.0f, 1e-3f);   // pixels a second
    EXPECT_NEAR(f32(), -20.0f, 1e-3f);
    EXPECT_NEAR(f32(), 10.0f / 30.0f, 1e-4f);  // pixels a step
    EXPECT_NEAR(f32(), -20.0f / 30.0f, 1e-4f);
    EXPECT_NEAR(f32(), 20.0f, 1e-3f);
    EXPECT_NEAR(f32(), 30.0f, 1e-3f);
    EXPECT_NEAR(f32(), 0.0f, 1e-3f);
    EXPECT_EQ(in.U32(), 1u);  // active
    EXPECT_NEAR(f32(), 20.0f, 1e-3f);  // the box's centre is the body's
    EXPECT_NEAR(f32(), 30.0f, 1e-3f);
    EXPECT_EQ(in.U32(), 1u);  // dynamic
    EXPECT_EQ(in.U32(), 0u);
    const PhysicsBodyState state = PhysicsObject_GetState(instance->m_pPhysicsObject);
    EXPECT_GT(f32(), 0.0f);
    EXPECT_FLOAT_EQ(f32(), state.mass);
    EXPECT_EQ(in.U32(), 1u);  // awake
    // No body: the same shape of zeros.
    std::vector<uint8_t> zeros(in.Left(), 0);
    EXPECT_EQ(zeros.size(), 18u * 4u);
    EXPECT_EQ(std::memcmp(in.At(), zeros.data(), zeros.size()), 0);

    // The instance goes while the world its body was bound in still exists; world is a local and
    // is destroyed at the end of the scope.
    instance->PreFree();
    OVObjectBase_Free(instance, false);
}

// One run whose stack holds three frame records: the run's bottom one, the
// unit's call of a script with one argument, and that script's call of the
// running one.
struct RunStack {
    alignas(16) uint8_t block[1024] = {};
    uint8_t unitCode[8] = {};
    uint8_t scriptCode[8] = {};
    VMBuffer unit{unitCode, 8};
    VMBuffer script{scriptCode, 8};
    VMContext context;
    // Frames are placed, and name each other, by their distance down from this end of the block.
    // It points into the object itself, as the context and the frame records do, so a RunStack
    // must not be copied.
    uint8_t* top = block + sizeof block;

    RunStack()
    {
        context.stackBlock = block;
        context.stackSize = sizeof block;
        // Its caller buffer stays null, so it adds no call: three records give two calls.
        VMFrameRecord bottom{};
        bottom.guard = VM_FRAME_GUARD;
        VM_StoreFrame(top - 120, bottom);
        RValue argument;
        RValue_InitReal(&argument, 7.0);
        std::memcpy(top - 240, &argument, sizeof argument);
        VMFrameRecord fromUnit{};
        fromUnit.guard = VM_FRAME_GUARD;
        fromUnit.callerBuffer = &unit;
        fromUnit.callerPc = 8;
        // The distance from top to the caller's own record, here the bottom one at top - 120.
        // callerArguments below is measured the same way and leads to the 7.0 at top - 240.
        fromUnit.callerFrame = 120;
        fromUnit.callerArgumentCount = 1;
        fromUnit.callerArguments = 240;
        VM_StoreFrame(top - 400, fromUnit);
        VMFrameRecord fromScript{};
        fromScript.guard = VM_FRAME_GUARD;
        fromScript.callerBuffer = &script;
        fromScript.callerPc = 16;
        fromScript.callerFrame = 400;
        VM_StoreFrame(top - 600, fromScript);
        // The walk begins at the newest record and goes on to older ones through callerFrame: 600,
        // 400, 120.
        context.frameRecord = top - 600;
    }
    // The calls the stack record answers: code address and position of each.
    std::vector<std::pair<uint64_t, uint32_t>> Calls(std::vector<double>* arguments)
    {
        // The record is written from the global VM's current context, so this one is put in its
        // place for the call and the former one restored at once.
        VMContext* saved = g_VM.current;
        g_VM.current = &context;
        std::vector<uint8_t> bytes;
        DebugWriter out(&bytes);
        Debug_WriteCallStack(out, true);
        g_VM.current = saved;
        DebugReader in(bytes.data(), bytes.data() + bytes.size());
        EXPECT_EQ(in.U32(), 0u);  // the running call's arguments
        std::vector<std::pair<uint64_t, uint32_t>> calls(in.U32());
        for (auto& [code, position] : calls) {
            code = in.U64();
            position = in.U32();
            for (int32_t side = 0; side < 2; ++side) {
                EXPECT_EQ(in.U32(), kDebugMissing);  // no self or other
                EXPECT_EQ(in.U32(), static_cast<uint32_t>(VALUE_UNDEFINED));
            }
            for (uint32_t n = in.U32(); n > 0; --n) {
                EXPECT_EQ(in.U32(), static_cast<uint32_t>(VALUE_REAL));
                arguments->push_back(in.F64());
            }
            EXPECT_EQ(in.U32(), 0u);  // no locals
        }
        EXPECT_EQ(in.Left(), 0u);
        return calls;
    }
};

TEST_F(Records, TheCallStackWalksTheFrameRecordsInsideARunAndStopsAtADamagedOne)
{
    RunStack run;
    const auto unit = reinterpret_cast<uint64_t>(run.unitCode);
    const auto script = reinterpret_cast<uint64_t>(run.scriptCode);
    std::vector<double> arguments;
    using Calls = std::vector<std::pair<uint64_t, uint32_t>>;
    // Newest first: the script that called the running code, then the unit that called the script.
    // The one argument belongs to the unit's call.
    EXPECT_EQ(run.Calls(&arguments), (Calls{{script, 16}, {unit, 8}}));
    EXPECT_EQ(arguments, std::vector<double>{7.0});

    // A caller distance past the stack: the walk ends after that record.
    VMFrameRecord record = VM_LoadFrame(run.top - 600);
    // 5000 exceeds the 1024-byte block, so the next record would lie outside it. The call in this
    // record is still reported.
    record.callerFrame = 5000;
    VM_StoreFrame(run.top - 600, record);
    arguments.clear();
    EXPECT_EQ(run.Calls(&arguments), (Calls{{script, 16}}));

    // A record without its guard is no record.
    record.guard = 0;
    VM_StoreFrame(run.top - 600, record);
    EXPECT_TRUE(run.Calls(&arguments).empty());
}

TEST_F(Records, PagesHoldFiftyAndSmallStructuresComeWholeOnlyFromStartMinusOne)
{
    const int32_t list = ListOf(120);
    // A start of -1 asks for the whole list, which 120 values are too many for, so none come.
    // Otherwise the page has min(50, 120 - start) values: 20 from 100, 1 from 119, none from 120
    // on. The full size is sent in each case.
    struct Case {
        int32_t start;
        uint32_t size;
        double first;
    } cases[] = {{-1, 0, 0}, {100, 20, 100}, {0, 50, 0}, {119, 1, 119}, {120, 0, 0}, {500, 0, 0}};
    for (const Case& c : cases) {
        const Page page = PageOf(DEBUG_DS_LIST, list, c.start, false);
        EXPECT_EQ(page.first, 120u) << c.start;
        EXPECT_EQ(page.second, c.size) << c.start;
        ASSERT_EQ(page.values.size(), c.size) << c.start;
        if (c.size > 0) {
            EXPECT_EQ(page.values[0], c.first) << c.start;
        }
    }
    // Exactly 50 values still count as small, so this pins the limit as inclusive.
    const Page small = PageOf(DEBUG_DS_LIST, ListOf(50), -1, false);
    EXPECT_EQ(small.second, 50u);
    EXPECT_EQ(PageOf(DEBUG_DS_LIST, 999, 0, false).first, 0xFFFFFFFFu);
}

TEST_F(Records, GridPagesAreWholeUpTo400CellsOrOneColumn)
{
    // 100 cells against 900, one on each side of the limit for sending a grid whole.
    const int32_t small = GridOf(10, 10);
    const int32_t large = GridOf(30, 30);
    const Page whole = PageOf(DEBUG_DS_GRID, small, -1, true);
    EXPECT_EQ(whole.third, 10u);
    EXPECT_EQ(whole.values.size(), 100u);
    EXPECT_EQ(whole.values[99], 9009.0);
    const Page none = PageOf(DEBUG_DS_GRID, large, -1, true);
    EXPECT_EQ(none.first, 30u);
    EXPECT_EQ(none.third, 0u);
    EXPECT_TRUE(none.values.empty());
    // With a start of 0 or more, a grid page is the single column x = start, its rows in order:
    // 4000 to 4029 for column 4.
    const Page column = PageOf(DEBUG_DS_GRID, large, 4, true);
    EXPECT_EQ(column.third, 1u);
    ASSERT_EQ(column.values.size(), 30u);
    EXPECT_EQ(column.values[0], 4000.0);
    EXPECT_EQ(column.values[29], 4029.0);
    // Columns run from 0 to 29, so 30 is the first one outside; the page then has no columns.
    EXPECT_EQ(PageOf(DEBUG_DS_GRID, large, 30, true).third, 0u);
}

TEST_F(Records, SettersReplaceOneElementInsideTheStructureOnly)
{
    auto* queue = new CDS_Queue;
    for (int32_t i = 0; i < 3; ++i) {
        RValue v = Real(i);
        queue->Enqueue(&v);
    }
    const int32_t q = Store(&g_DsQueues, queue);
    const int32_t list = ListOf(4);
    const int32_t grid = GridOf(2, 3);
    // No structure here holds a 7 beforehand, so finding one later proves that the setter wrote
    // it.
    RValue seven = Real(7);
    struct Case {
        uint32_t kind;
        int32_t id;
        int32_t index;
        int32_t y;
        bool set;
    } cases[] = {
        {DEBUG_DS_QUEUE, q, 3, 0, false}, {DEBUG_DS_QUEUE, q, 2, 0, true},   {DEBUG_DS_QUEUE, q, -1, 0, false},
        {DEBUG_DS_LIST, list, 4, 0, false}, {DEBUG_DS_LIST, list, 0, 0, true}, {DEBUG_DS_GRID, grid, 1, 2, true},
        {DEBUG_DS_GRID, grid, 2, 0, false}, {DEBUG_DS_GRID, grid, 0, 3, false}, {DEBUG_DS_MAP, 55, 0, 0, false},
        {9, 0, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Debug_SetDsValue(c.kind, c.id, c.index, c.y, &seven), c.set) << c.kind << " " << c.index;
    // Queue elements are counted from m_head, not from the start of the array. The neighbour at
    // index 1 keeping its 1.0 shows that one element alone was replaced.
    EXPECT_EQ(queue->m_pItems[queue->m_head + 2].real, 7.0);
    EXPECT_EQ(queue->m_pItems[queue->m_head + 1].real, 1.0);
    EXPECT_EQ(DsList_Slot(list)->Get(0)->real, 7.0);
    EXPECT_EQ(static_cast<CDS_Grid*>(g_DsGrids.Live(grid))->Cell(1, 2)->real, 7.0);
}

}  // namespace debugger_test
