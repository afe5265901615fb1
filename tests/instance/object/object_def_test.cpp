/*
 * Checks how the object chunk of a game file becomes the runner's object table, and how instances
 * are listed and walked per object. Descriptions are turned into bytes by the game data writer,
 * saved to a temporary file and read back through Game_Load, after which the tests inspect
 * definitions, inherited events and console text. Broken input is made by overwriting single words
 * of a sound file. The instance tests build on the same fixture and add a room, because instances
 * need loaded objects. The last test covers the step before the writer, parsing JSON into a
 * description.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/room.h"
#include "runner/script/code.h"
#include "runner/shell/game_data_load.h"
#include "tests/support/capturing_console.h"
#include "tests/support/release_game.h"
#include "tests/support/runner_fixture.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/header_writer.h"
#include "tools/gamedata/objects_writer.h"

namespace object_def_test {

using gamedata::EventDescription;
using gamedata::ObjectDescription;
using Objects = std::vector<std::optional<ObjectDescription>>;

// Event type numbers as the written records carry them. For kCollision the subtype is the index of
// the other object.
constexpr int32_t kCreate = 0;
constexpr int32_t kDestroy = 1;
constexpr int32_t kAlarm = 2;
constexpr int32_t kStep = 3;
constexpr int32_t kCollision = 4;
constexpr int32_t kDraw = 8;
constexpr int32_t kPreCreate = 14;
// Owner and code index read for an event the object does not have.
constexpr int32_t kNoEvent = -100;

using test_support::CapturingConsole;

// Builds a description with the usual defaults, no parent and no events. Each event is written as
// type, subtype and code index, so {kAlarm, 3, 21} is alarm 3 running code 21, and a code index of
// -1 means no code.
ObjectDescription Object(const char* name, int32_t parent = -1, std::vector<EventDescription> events = {})
{
    ObjectDescription object;
    object.name = name;
    object.parent = parent;
    object.events = std::move(events);
    return object;
}

// A file with the objects; a CODE chunk (with no entries) makes game code
// present, so events with a code index get a code unit.
std::vector<uint8_t> FileWith(const Objects& objects, uint32_t version = 17, bool withCode = true)
{
    gamedata::GameDataWriter writer;
    gamedata::HeaderDescription header;
    // The header and WriteObjects must be given the same version, because the loader goes by it
    // when it decides which physics fields a record holds.
    header.formatVersion = version;
    header.name = "objects";
    gamedata::WriteHeader(writer, header);
    if (withCode) writer.AddChunk("CODE").U32(0);
    gamedata::WriteObjects(writer, objects, version);
    return writer.Finish();
}

// Copies four bytes instead of casting the pointer, since an offset need not be aligned for a
// uint32_t. The caller must keep at + 4 within the vector.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}
// The counterpart of WordAt for patching a file in place. It overwrites exactly four bytes, so no
// offset elsewhere in the file moves.
void SetWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// File offset of the OBJT chunk's data.
size_t ObjtData(const std::vector<uint8_t>& bytes)
{
    // The file header takes 8 bytes, and each chunk is a four-byte tag, a four-byte length and the
    // data. A chunk at 8 with length 4, such as the empty CODE chunk, is therefore followed by the
    // next one at 8 + 8 + 4 = 20.
    for (size_t i = 8; i + 4 <= bytes.size(); i += 8 + WordAt(bytes, i + 4))
        if (std::memcmp(bytes.data() + i, "OBJT", 4) == 0) return i + 8;
    // Zero means that there is no such chunk. It cannot be a real answer, because chunk data
    // starts at 16 at the earliest.
    return 0;
}

// Gives each test a console that keeps its text. Tests search it for load messages and print it
// when a load that should work fails.
class ObjectDefs : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        g_DebugConsole = &m_console;
        ErrorSettings_SetHeadless(true);
    }
    void TearDown() override
    {
        // The container keeps a failed load's mark until the next file load:
        // end every test with a sound load so no later test inherits it.
        if (GameData_Failed()) Load({'F', 'O', 'R', 'M', 0, 0, 0, 0});
        test_support::ReleaseGame();
    }

    // Both passes of the container, through a file as the runner reads one.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        // A test may load several files in turn, so the game from the one before is released
        // first.
        GameData_Release();
        // Test programs run in parallel: each process writes a file of its own.
        const std::string path = testing::TempDir() + "object_def_test_" + std::to_string(getpid()) + ".win";
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file == nullptr) return false;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        // Emptied just before the load, so a message found afterwards comes from this load and not
        // from an earlier case.
        m_console.text.clear();
        const bool loaded = static_cast<bool>(Game_Load(path.c_str()));
        // Removed as soon as the load returns, whether or not it worked, so nothing a test calls
        // later may open the file again by its path.
        std::remove(path.c_str());
        return loaded;
    }

    CapturingConsole m_console;
};

// Looks up by type and subtype together and answers null when the object neither defines nor
// inherits the event.
CEvent* Event(int32_t object, int32_t type, int32_t subtype)
{
    return Object_FindEvent(Object_Get(object), type, subtype);
}
// Returns the index of the object that defined the event, which for an inherited event is an
// ancestor and not the object asked about.
int32_t OwnerOf(int32_t object, int32_t type, int32_t subtype)
{
    const CEvent* event = Event(object, type, subtype);
    return event != nullptr ? event->m_owner : kNoEvent;
}
// Keeps three outcomes apart: kNoEvent when there is no event, -1 when the event exists without a
// code unit, and otherwise the code index.
int32_t CodeOf(int32_t object, int32_t type, int32_t subtype)
{
    const CEvent* event = Event(object, type, subtype);
    if (event == nullptr) return kNoEvent;
    return event->m_pCode != nullptr ? event->m_pCode->m_codeIndex : -1;
}

TEST_F(ObjectDefs, ThreeLevelChainInheritsNearestEventsInEveryFormat)
{
    // The orphan names parent 40, which no slot in this small file has. The load accepts that and
    // treats the object as having no parent.
    const Objects objects = {
        Object("grandparent", -1,
               {{kCreate, 0, 10}, {kDraw, 0, 11}, {kStep, 0, 12}, {kDestroy, 0, 13}, {kPreCreate, 0, -1}}),
        Object("parent", 0, {{kStep, 0, 20}, {kAlarm, 3, 21}, {kDestroy, 0, 22}}),
        Object("child", 1, {{kStep, 0, 30}, {kStep, 2, 31}, {kStep, 2, 32}}),
        Object("orphan", 40, {{kDraw, 0, 50}}),
    };
    // The versions lie on both sides of the layout changes: 5 has no physics block, 8 has the
    // shorter one, and 9 and 17 have the full one. Events come after that block, so a wrong block
    // size would show up here.
    for (uint32_t version : {5u, 8u, 9u, 17u}) {
        SCOPED_TRACE(testing::Message() << "format " << version);
        ASSERT_TRUE(Load(FileWith(objects, version))) << m_console.text;

        const struct {
            int32_t object, type, subtype, owner, code;
        } cases[] = {
            {2, kStep, 0, 2, 30},     // own event wins over both ancestors'
            {2, kStep, 2, 2, 32},     // a later record of the same key replaces the earlier
            {2, kDestroy, 0, 1, 22},  // the nearer ancestor wins
            {2, kAlarm, 3, 1, 21},    // from the parent
            {2, kCreate, 0, 0, 10},   // from the grandparent, through a parent without it
            {2, kDraw, 0, 0, 11},
            {2, kPreCreate, 0, 0, -1},  // an event without code is still an event
            {1, kCreate, 0, 0, 10},
            {1, kStep, 0, 1, 20},
            {0, kAlarm, 3, kNoEvent, kNoEvent},  // nothing flows upwards
            {3, kDraw, 0, 3, 50},                // a parent index naming nothing: own events only
            {3, kCreate, 0, kNoEvent, kNoEvent},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "object " << c.object << " event " << c.type << "," << c.subtype);
            EXPECT_EQ(OwnerOf(c.object, c.type, c.subtype), c.owner);
            EXPECT_EQ(CodeOf(c.object, c.type, c.subtype), c.code);
        }
        // Inherited events are the defining object's own records, shared.
        EXPECT_EQ(Event(2, kCreate, 0), Event(0, kCreate, 0));
        // Destroy is defined by both ancestors, and the child points to the parent's record
        // because the parent is nearer.
        EXPECT_EQ(Event(2, kDestroy, 0), Event(1, kDestroy, 0));
        EXPECT_TRUE(Object_HasEvent(Object_Get(2), kPreCreate, 0));
        // The subtype is part of the key, so having subtype 0 does not answer for subtype 1.
        EXPECT_FALSE(Object_HasEvent(Object_Get(2), kPreCreate, 1));

        CObjectDef* child = Object_Get(2);
        EXPECT_EQ(child->m_pParent, Object_Get(1));
        EXPECT_EQ(Object_Get(1)->m_pParent, Object_Get(0));
        // Only direct children are listed. The grandparent counts one, object 1, although object 2
        // descends from it as well.
        EXPECT_EQ(Object_Get(0)->m_pChildren->Count(), 1);
        EXPECT_NE(Object_Get(0)->m_pChildren->Find(1), nullptr);
        EXPECT_EQ(Object_Get(3)->m_pParent, nullptr);
        // The index from the file is kept as written even though it leads to no parent pointer.
        EXPECT_EQ(Object_Get(3)->m_parentIndex, 40);
        EXPECT_TRUE(Object_HasAncestor(child, 0));
        EXPECT_TRUE(Object_HasAncestor(child, 1));
        // An object is not its own ancestor, and the -1 stored for having no parent does not count
        // as one either.
        EXPECT_FALSE(Object_HasAncestor(child, 2));
        EXPECT_FALSE(Object_HasAncestor(Object_Get(0), 0));
        EXPECT_FALSE(Object_HasAncestor(Object_Get(0), -1));
    }
}

TEST_F(ObjectDefs, EventsHaveCodeOnlyWhenGameCodeIsPresent)
{
    // The last argument leaves out the CODE chunk. The event with code index 4 must still be
    // there, only without a code unit.
    ASSERT_TRUE(Load(FileWith({Object("a", -1, {{kCreate, 0, 4}})}, 17, false))) << m_console.text;
    ASSERT_NE(Event(0, kCreate, 0), nullptr);
    EXPECT_EQ(Event(0, kCreate, 0)->m_pCode, nullptr);
}

TEST_F(ObjectDefs, CollisionEventsWidenToDescendantsOfTheOtherObject)
{
    // A collides with B and with D; B's children are C and D, D's child is E.
    // F is A's child with its own collision event with C.
    enum { A, B, C, D, E, F };
    // The subtypes are object indexes, so the enumerators have to match the order of this list.
    // Inheritance works on both sides: F inherits A's events, and an event with B also covers the
    // objects that descend from B.
    const Objects objects = {
        Object("A", -1, {{kCollision, B, 1}, {kCollision, D, 2}}),
        Object("B"),
        Object("C", B),
        Object("D", B),
        Object("E", D),
        Object("F", A, {{kCollision, C, 3}}),
    };
    ASSERT_TRUE(Load(FileWith(objects))) << m_console.text;
    // A meets C through its event with B, giving code 1, but meets D through its own event, giving
    // 2. E sits under D, so the nearer event 2 wins over B's 1. The last three rows show that an
    // event with another object gives that object nothing in return.
    const struct {
        int32_t object, other, code;
    } cases[] = {
        {A, B, 1},        {A, C, 1},        {A, D, 2},
        {A, E, 2},  // A's own event with D covers D's subtree
        {F, B, 1},        {F, C, 3},        {F, D, 2},
        {F, E, 2},  // the parent's widened events; F's own one kept
        {B, A, kNoEvent}, {E, A, kNoEvent}, {C, C, kNoEvent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object << " with " << c.other);
        EXPECT_EQ(CodeOf(c.object, kCollision, c.other), c.code);
    }
    // Widening reuses the record that A has for D instead of copying it, so both keys lead to the
    // same pointer and the owner stays A, even when seen from F.
    EXPECT_EQ(Event(A, kCollision, E), Event(A, kCollision, D));
    EXPECT_EQ(OwnerOf(F, kCollision, E), A);
    // The mark is set on objects without any collision event too, such as B and C. It says that
    // widening is done for an object, not that it found anything.
    for (int32_t i = A; i <= F; ++i) EXPECT_NE(Object_Get(i)->m_flags & OBJECT_COLLISIONS_WIDENED, 0u) << i;
    EXPECT_NE(m_console.text.find("Collision Event time(microsecs)="), std::string::npos);
}

TEST_F(ObjectDefs, HolesTheInternalObjectAndLookupsInBucketOrder)
{
    // Starts as 601 empty slots, so an index that is not assigned below stays a hole. The size is
    // chosen to go beyond the 512 buckets of the object table.
    Objects objects(601);
    objects[0] = Object("a");
    objects[2] = Object("b");
    objects[3] = Object("");  // empty name: no name
    objects[4] = Object("x");
    objects[4]->name.reset();  // no name offset at all
    objects[100] = Object("same");
    objects[512] = Object("c");     // shares bucket 0 with object 0, after it
    objects[600] = Object("same");  // bucket 88 comes before bucket 100
    ASSERT_TRUE(Load(FileWith(objects))) << m_console.text;

    // The internal object is added after the last slot of the file, so 601 slots give a count of
    // 602 and the index 601, which is also the end of its name.
    EXPECT_EQ(g_ObjectCount, 602);
    EXPECT_EQ(g_InternalObjectIndex, 601);
    EXPECT_STREQ(Object_GetName(601), "__OVInternalObject__601");
    EXPECT_EQ(Object_Get(601)->m_pEvents->Count(), 0);
    EXPECT_EQ(Object_Get(601)->m_parentIndex, -1);
    EXPECT_TRUE(Object_Exists(0));
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_FALSE(Object_Exists(602));
    EXPECT_FALSE(Object_Exists(-1));
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    // An object without a name answers null, whereas a hole answers a placeholder text. Callers
    // have to be ready for both.
    EXPECT_EQ(Object_GetName(3), nullptr);
    EXPECT_EQ(Object_GetName(4), nullptr);

    // The search goes through the buckets in order: 600 modulo 512 is 88, so object 600 is met
    // before object 100 and wins the shared name. Case matters, as "A" does not find "a".
    const struct {
        const char* name;
        int32_t index;
    } names[] = {{"a", 0}, {"c", 512}, {"same", 600}, {"A", -1}, {"", -1}, {"__OVInternalObject__601", 601}};
    for (const auto& n : names) EXPECT_EQ(Object_FindByName(n.name), n.index) << n.name;

    std::vector<int32_t> listed;
    Object_ListIndexes(&listed);
    // Bucket 0 gives 0 and then 512, followed by buckets 2, 88 and 100. The nameless objects 3 and
    // 4 are left out, and so is the internal object, although it can be found by name.
    EXPECT_EQ(listed, (std::vector<int32_t>{0, 512, 2, 600, 100}));
}

TEST_F(ObjectDefs, EmptyChunkStillGetsTheInternalObject)
{
    ASSERT_TRUE(Load(FileWith({}))) << m_console.text;
    // With no slots in the file the internal object gets index 0. The listing stays empty because
    // it does not include that object.
    EXPECT_EQ(g_ObjectCount, 1);
    EXPECT_STREQ(Object_GetName(0), "__OVInternalObject__0");
    std::vector<int32_t> listed;
    Object_ListIndexes(&listed);
    EXPECT_TRUE(listed.empty());
}

TEST_F(ObjectDefs, RecordFieldsAndTheSpriteMarkerBit)
{
    // The top bit is removed from 0x80000003, leaving 3, and from 0x80000000, leaving 0.
    // 0xFFFFFFFF stays -1, and 0x90000005 is kept whole and reads as a negative number when
    // signed, so the bit may not simply be masked off every word.
    const struct {
        uint32_t spriteWord;
        int32_t sprite;
    } sprites[] = {{0x80000003u, 3}, {0xFFFFFFFFu, -1}, {7, 7}, {0x80000000u, 0}, {0x90000005u, -1879048187}};
    Objects objects;
    for (const auto& s : sprites) {
        objects.push_back(Object("s"));
        objects.back()->sprite = static_cast<int32_t>(s.spriteWord);
    }
    ObjectDescription plain = Object("plain");
    plain.visible = false;
    ObjectDescription everything = Object("everything");
    everything.solid = true;
    everything.persistent = true;
    everything.managed = true;
    everything.depth = -250;
    everything.mask = 9;
    // The five sprite objects take indexes 0 to 4, so these two become 5 and 6, the numbers used
    // below.
    objects.push_back(plain);
    objects.push_back(everything);
    ASSERT_TRUE(Load(FileWith(objects))) << m_console.text;

    for (size_t i = 0; i < std::size(sprites); ++i)
        EXPECT_EQ(Object_Get(static_cast<int32_t>(i))->m_spriteIndex, sprites[i].sprite) << i;
    // Every loaded object also carries the widened mark.
    auto flagsOf = [](const CObjectDef* object) { return object->m_flags & ~OBJECT_COLLISIONS_WIDENED; };
    const CObjectDef* first = Object_Get(5);
    // Visible is on by default, so this object has to switch it off to end up with no flags at
    // all.
    EXPECT_EQ(flagsOf(first), 0u);
    EXPECT_EQ(first->m_depth, 0);
    EXPECT_EQ(first->m_maskIndex, -1);
    const CObjectDef* second = Object_Get(6);
    EXPECT_EQ(flagsOf(second), OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT | OBJECT_MANAGED);
    EXPECT_EQ(second->m_depth, -250);
    EXPECT_EQ(second->m_maskIndex, 9);
    EXPECT_EQ(flagsOf(Object_Get(0)), static_cast<uint32_t>(OBJECT_VISIBLE));
    EXPECT_TRUE(g_AnyObjectManaged);

    ASSERT_TRUE(Load(FileWith({Object("unmanaged")}))) << m_console.text;
    // The global is worked out anew by each load. A managed object in the file before must not
    // leave it set.
    EXPECT_FALSE(g_AnyObjectManaged);
}

TEST_F(ObjectDefs, PhysicsBlockFollowsTheFormatVersion)
{
    // Sets values that differ from what a shorter format falls back to, so a field that was not
    // read cannot pass by chance. The fractions are sums of powers of two and compare exactly as
    // floats.
    ObjectDescription body = Object("body", -1, {{kCreate, 0, 5}});
    gamedata::PhysicsDescription& physics = body.physics;
    physics.enabled = true;
    physics.sensor = true;
    physics.shape = 2;
    physics.density = 0.5f;
    physics.restitution = 0.25f;
    physics.group = -3;
    physics.linearDamping = 0.125f;
    physics.angularDamping = 0.375f;
    physics.friction = 0.75f;
    physics.awake = false;
    physics.kinematic = true;
    physics.points = {{1.0f, 2.0f}, {3.5f, -4.0f}};

    // Format 5 has no block, so everything reads as zero or false whatever the description says.
    // Formats 6 and 8 have the block but not friction, awake and kinematic, which fall back to
    // 0.2, true and false. From the row for 9 on, those three come from the file.
    const struct {
        uint32_t version;
        bool block;
        float friction;
        bool awake;
        bool kinematic;
    } cases[] = {{5, false, 0.0f, false, false},
                 {6, true, 0.2f, true, false},
                 {8, true, 0.2f, true, false},
                 {9, true, 0.75f, false, true},
                 {17, true, 0.75f, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.version);
        ASSERT_TRUE(Load(FileWith({body}, c.version))) << m_console.text;
        const CObjectDef* object = Object_Get(0);
        EXPECT_EQ(object->m_usesPhysics, c.block);
        EXPECT_EQ(object->m_sensor, c.block);
        EXPECT_EQ(object->m_shapeKind, c.block ? 2 : 0);
        EXPECT_EQ(object->m_density, c.block ? 0.5f : 0.0f);
        EXPECT_EQ(object->m_restitution, c.block ? 0.25f : 0.0f);
        EXPECT_EQ(object->m_collisionGroup, c.block ? -3 : 0);
        EXPECT_EQ(object->m_linearDamping, c.block ? 0.125f : 0.0f);
        EXPECT_EQ(object->m_angularDamping, c.block ? 0.375f : 0.0f);
        EXPECT_EQ(object->m_friction, c.friction);
        EXPECT_EQ(object->m_awake, c.awake);
        EXPECT_EQ(object->m_kinematic, c.kinematic);
        ASSERT_EQ(object->m_physicsPointCount, c.block ? 2 : 0);
        if (c.block) {
            // The second point is checked because reading it correctly also depends on the size of
            // the first.
            EXPECT_EQ(object->m_pPhysicsPoints[1].x, 3.5f);
            EXPECT_EQ(object->m_pPhysicsPoints[1].y, -4.0f);
        }
        EXPECT_EQ(CodeOf(0, kCreate, 0), 5);  // the event part starts after the block
    }
}

// Positions inside the written chunk for patching: object 0 in format 17
// with no physics points and a Create event.
struct Layout {
    // Each field is an offset from the start of the file, ready for WordAt and SetWord.
    size_t count, record, name, points, typeCount, createList, eventRecord, action;
};
// Follows the pointers as the loader does. They are file offsets, so they are used without adding
// the start of the chunk. The object count is followed by the record offsets, and the event type
// count by one list per type, where Create comes first because its type is 0. The distances 68 and
// 84 hold only for the format and contents the tests patch here.
Layout LayoutOf(const std::vector<uint8_t>& bytes)
{
    Layout at{};
    at.count = ObjtData(bytes);
    at.record = WordAt(bytes, at.count + 4);
    at.name = at.record;
    at.points = at.record + 68;
    at.typeCount = at.record + 84;
    at.createList = WordAt(bytes, at.typeCount + 4);
    at.eventRecord = WordAt(bytes, at.createList + 4);
    at.action = WordAt(bytes, at.eventRecord + 8);
    return at;
}

TEST_F(ObjectDefs, BrokenChunksFailTheLoadWithAMessage)
{
    const std::vector<uint8_t> good = FileWith({Object("a", -1, {{kCreate, 0, 1}}), Object("b", 0)});
    // The unpatched file has to load, so that each failure below comes down to the one word that
    // was changed.
    ASSERT_TRUE(Load(good)) << m_console.text;
    const Layout at = LayoutOf(good);
    ASSERT_EQ(CodeOf(1, kCreate, 0), 1);
    const auto end = static_cast<uint32_t>(good.size());

    // The values aim at different bounds. Subtracting 8 or 16 from the end gives an offset inside
    // the file whose record no longer fits. An event type count of 0x40000000 with four-byte
    // entries makes 2^32 bytes, which is 0 in 32 bits, and the offset 0xFFFFFFF0 reaches 2^32
    // after 16 more bytes, so sums that wrap must not pass as small.
    const struct {
        const char* what;
        size_t where;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"object count", at.count, 0x10000000, "The OBJT chunk's count does not fit"},
        {"record past the end", at.count + 4, end + 100, "Object 0: the record at offset"},
        {"record cut by the end", at.count + 4, end - 8, "Object 0: the record"},
        {"name outside", at.name, 0xFFFFFFF0u, "Object 0: the name at offset 4294967280 lies outside"},
        {"negative point count", at.points, 0xFFFFFFFFu, "point count -1 is negative"},
        {"huge point count", at.points, 0x08000000, "the physics shape point count 134217728"},
        {"event type count", at.typeCount, 0x40000000, "Object 0: the event type count 1073741824"},
        {"event list outside", at.typeCount + 4, 0xFFFFFFFEu, "Object 0: an event list at offset"},
        {"event count", at.createList, 0x20000000, "Object 0: the event count 536870912"},
        {"event record outside", at.createList + 4, end, "Object 0: an event record at offset"},
        {"action count", at.eventRecord + 4, 0x30000000, "Object 0: the action count 805306368"},
        {"action cut by the end", at.eventRecord + 8, end - 16, "Object 0: an action record at offset"},
        {"action offset wrapping", at.eventRecord + 8, 0xFFFFFFF0u, "an action record at offset 4294967280"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches a fresh copy, so damage does not add up from one row to the next.
        std::vector<uint8_t> bytes = good;
        SetWord(bytes, c.where, c.value);
        EXPECT_FALSE(Load(bytes));
        EXPECT_NE(m_console.text.find(c.message), std::string::npos) << m_console.text;
        // A failed chunk leaves no half-read object behind.
        EXPECT_FALSE(Object_Exists(0));
        // Not even the internal object remains, which a sound load adds to an empty chunk.
        EXPECT_EQ(g_ObjectCount, 0);
    }
}

TEST_F(ObjectDefs, LoopingParentChainsFailTheLoad)
{
    // Each entry is the parent index of the object in that position. In the third row object 0
    // leads into the loop 1, 2, 3 without being part of it, so the check must name object 1 and
    // must not circle forever while looking for 0. In the last row 3, 5 and 4 form the loop while
    // 0, 1 and 2 are sound.
    const struct {
        const char* what;
        std::vector<int32_t> parents;
        const char* message;
    } cases[] = {
        {"own parent", {0}, "Object 0 (o0) is its own parent"},
        {"two objects", {1, 0}, "The parent chain of object 0 (o0) loops back to it"},
        {"loop above a sound start", {1, 2, 3, 1}, "The parent chain of object 1 (o1) loops back to it"},
        {"loop away from the first object", {-1, -1, 3, 2, 2}, "object 2 (o2) loops"},
        {"three objects beside a chain", {-1, 0, 1, 5, 3, 4}, "object 3 (o3) loops"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Objects objects;
        for (size_t i = 0; i < c.parents.size(); ++i) {
            objects.push_back(Object(("o" + std::to_string(i)).c_str(), c.parents[i], {{kCreate, 0, -1}}));
        }
        EXPECT_FALSE(Load(FileWith(objects)));
        EXPECT_NE(m_console.text.find(c.message), std::string::npos) << m_console.text;
        EXPECT_FALSE(Object_Exists(0));
    }
}

TEST_F(ObjectDefs, MarkCollisionTreeStopsAtObjectsAlreadyInvolved)
{
    ASSERT_TRUE(Load(FileWith(
        {Object("root"), Object("child", 0), Object("grandchild", 1), Object("marked", 0), Object("under marked", 3)})))
        << m_console.text;
    // Set by hand, as no object in this file has a collision event. The walk has to stop at object
    // 3, which also leaves object 4 below it without a mark.
    Object_Get(3)->m_flags |= OBJECT_COLLISION_EVENTS;
    Object_MarkCollisionTree(Object_Get(0));
    const bool expected[] = {true, true, true, false, false};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ((Object_Get(i)->m_flags & OBJECT_IN_COLLISION_TREE) != 0, expected[i]) << i;
}

// Instances of an object and its descendants, and the cursor over them.
class ObjectInstances : public ObjectDefs {
protected:
    void SetUp() override
    {
        // The base part comes first because it installs the console the load writes to. The
        // objects must be loaded before the room creates instances of them.
        ObjectDefs::SetUp();
        ASSERT_TRUE(Load(FileWith({Object("parent"), Object("child", 0), Object("other")}))) << m_console.text;
        m_room = new CRoom();
        g_RunRoom = m_room;
        // The last argument is the object index: one instance of the parent, two of its child and
        // one of an unrelated object.
        m_parent = m_room->CreateInstanceAtDepth(0, 0, 0, 0);
        m_child1 = m_room->CreateInstanceAtDepth(0, 0, 0, 1);
        m_child2 = m_room->CreateInstanceAtDepth(0, 0, 0, 1);
        m_other = m_room->CreateInstanceAtDepth(0, 0, 0, 2);
    }
    void TearDown() override
    {
        // The room goes before the base releases the game and with it the object definitions.
        delete m_room;
        ObjectDefs::TearDown();
    }

    // Every object the loop Begin, Next until null, Advance visits.
    std::vector<OVObjectBase*> Visit(int32_t target, bool includeDeactivated = false, int32_t* lastState = nullptr)
    {
        std::vector<OVObjectBase*> seen;
        ObjectIterator iterator;
        // The first child instance acts as self and the unrelated instance as other, which is what
        // the targets -1 and -2 resolve to.
        ObjectIter_Begin(&iterator, target, m_child1, m_other, includeDeactivated);
        // The limit of 32 is far above the four instances that exist. It makes a cursor that never
        // ends fail the comparison instead of hanging the test.
        for (OVObjectBase* next; (next = ObjectIter_Next(&iterator)) != nullptr && seen.size() < 32;
             ObjectIter_Advance(&iterator)) {
            seen.push_back(next);
            // Holds the cursor's state at the last object visited and is left untouched when
            // nothing is visited.
            if (lastState != nullptr) *lastState = iterator.state;
        }
        return seen;
    }
    using Seen = std::vector<OVObjectBase*>;

    CRoom* m_room = nullptr;
    CInstance* m_parent = nullptr;
    CInstance* m_child1 = nullptr;
    CInstance* m_child2 = nullptr;
    CInstance* m_other = nullptr;
};

TEST_F(ObjectInstances, ListsHoldOwnAndDescendantInstances)
{
    // An instance is in the own list of its object and in the tree list of that object and each
    // ancestor. Object 0 therefore owns 1 but has 3 in its tree, its own and the child's two.
    const struct {
        int32_t object, own, tree;
    } counts[] = {{0, 1, 3}, {1, 2, 2}, {2, 1, 1}};
    for (const auto& c : counts) {
        EXPECT_EQ(Object_Get(c.object)->m_ownInstances.count, c.own) << c.object;
        EXPECT_EQ(Object_Get(c.object)->m_treeInstances.count, c.tree) << c.object;
    }
    Object_RemoveInstance(Object_Get(1), m_child1);
    Object_RemoveInstance(Object_Get(1), m_child1);  // a list not holding it is left alone
    EXPECT_EQ(Object_Get(1)->m_ownInstances.count, 1);
    // Removal through object 1 also takes the instance out of the parent's tree list, 3 down to 2,
    // and leaves the parent's own list alone.
    EXPECT_EQ(Object_Get(0)->m_treeInstances.count, 2);
    EXPECT_EQ(Object_Get(0)->m_ownInstances.count, 1);
    Object_AddInstance(Object_Get(1), m_child1);
    // Adding puts the instance at the end, so one that is removed and added again loses its
    // earlier place in the order.
    EXPECT_EQ(Object_Get(0)->m_treeInstances.tail->element, m_child1);

    Object_ClearAllInstanceLists();
    EXPECT_EQ(Object_Get(0)->m_treeInstances.count, 0);
    EXPECT_EQ(Object_Get(0)->m_treeInstances.head, nullptr);
    EXPECT_EQ(Object_Get(1)->m_ownInstances.count, 0);
}

TEST_F(ObjectInstances, CursorOverEveryKindOfTarget)
{
    // The global object is swapped for the length of the loop. The checks inside do not stop the
    // test, so the restore below is reached even when one fails.
    OVObjectBase* savedGlobal = g_pGlobalObject;
    g_pGlobalObject = m_parent;  // any object stands in for the global one here
    // The target may be an object index, one of the negative keywords or an instance id. The table
    // has just four slots here, the three loaded ones and the internal object at 3, so index 7
    // leads to no object and the walk is empty.
    const struct {
        const char* what;
        int32_t target;
        Seen expected;
    } cases[] = {
        {"object and descendants", 0, {m_parent, m_child1, m_child2}},
        {"leaf object", 1, {m_child1, m_child2}},
        {"self", -1, {m_child1}},
        {"other", -2, {m_other}},
        {"all", -3, {m_parent, m_child1, m_child2, m_other}},
        {"noone", -4, {}},
        {"global", -5, {m_parent}},
        {"instance id", m_child2->i_id, {m_child2}},
        {"unknown id", 999999, {}},
        {"hole in the table", 7, {}},
        {"internal object", g_InternalObjectIndex, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Visit(c.target), c.expected) << c.what;
    g_pGlobalObject = savedGlobal;

    // The target for all instances is answered from the running room, so without one the walk has
    // to be empty. The room is put back afterwards.
    g_RunRoom = nullptr;
    EXPECT_EQ(Visit(-3), Seen{});
    g_RunRoom = m_room;
}

TEST_F(ObjectInstances, CursorFindsInstancesNotYetInTheirLists)
{
    // Deactivated at the last list update: in no object's lists.
    Instance_Deactivate(m_child2);
    m_room->UpdateActiveLists();
    EXPECT_EQ(Visit(0), (Seen{m_parent, m_child1}));
    // Asking for deactivated instances adds them after the listed ones. The next check shows that
    // they are still filtered by object, since m_child2 does not turn up for object 2.
    EXPECT_EQ(Visit(0, true), (Seen{m_parent, m_child1, m_child2}));
    EXPECT_EQ(Visit(2, true), Seen{m_other});

    // Activated this step and not yet moved back: found through the activation list.
    Instance_Activate(m_child2);
    // Starts at a value that none of the checks expect, so a walk that never stored a state cannot
    // pass.
    int32_t state = -10;
    EXPECT_EQ(Visit(0, false, &state), (Seen{m_parent, m_child1, m_child2}));
    // The state tells where the last object came from: 2 for the activation list, 0 for the
    // object's own lists and 1 for instances waiting to be relinked. After the lists are updated
    // the same instances are found, now with state 0.
    EXPECT_EQ(state, 2);
    m_room->UpdateActiveLists();
    EXPECT_EQ(Visit(0, false, &state), (Seen{m_parent, m_child1, m_child2}));
    EXPECT_EQ(state, 0);

    // Changed object: still in the old object's lists until the relink.
    Instance_ChangeObject(m_other, 1);
    EXPECT_EQ(Visit(1, false, &state), (Seen{m_child1, m_child2, m_other}));
    EXPECT_EQ(state, 1);
    // Until the relink, the changed instance answers for both its old object and its new one.
    EXPECT_EQ(Visit(2), Seen{m_other});
    Instance_ApplyRelinkList();
    EXPECT_EQ(Visit(2), Seen{});
    // Object 1 is a child of object 0, so the relink also brings the instance into the parent's
    // tree list, at its end.
    EXPECT_EQ(Visit(0), (Seen{m_parent, m_child1, m_child2, m_other}));
}

TEST(ObjectDescriptionJson, ReadsObjectsAndRefusesMistakes)
{
    gamedata::GameDescription description;
    std::string error;
    // The sample gives event types both by name and by number and leaves out the code of the last
    // event, so both spellings and the default are covered.
    const char* json = R"({"format_version": 9, "objects": [
        {"name": "wall", "sprite": 3, "solid": true, "depth": 10, "parent": -1, "mask": 2, "visible": false,
         "physics": {"enabled": true, "friction": 0.5, "points": [[0, 0], [16, 0.5]]},
         "events": [{"type": "create", "code": 7}, {"type": "collision", "subtype": 2, "code": 8},
                    {"type": 8, "subtype": 64}]},
        null,
        {"name": "ball", "parent": 0, "managed": true}]})";
    ASSERT_TRUE(gamedata::ParseGameDescription(json, &description, &error)) << error;
    ASSERT_EQ(description.objects.size(), 3u);
    // A null in the list keeps its position as an empty slot, so the ball stays at index 2 and
    // parent indexes keep their meaning.
    EXPECT_FALSE(description.objects[1].has_value());
    const ObjectDescription& wall = *description.objects[0];
    EXPECT_EQ(wall.name, "wall");
    EXPECT_EQ(wall.sprite, 3);
    EXPECT_TRUE(wall.solid);
    EXPECT_FALSE(wall.visible);
    EXPECT_EQ(wall.mask, 2);
    EXPECT_EQ(wall.physics.friction, 0.5f);
    ASSERT_EQ(wall.physics.points.size(), 2u);
    EXPECT_EQ(wall.physics.points[1].y, 0.5f);
    ASSERT_EQ(wall.events.size(), 3u);
    EXPECT_EQ(wall.events[1].type, kCollision);
    EXPECT_EQ(wall.events[1].subtype, 2);
    EXPECT_EQ(wall.events[2].type, kDraw);
    // An event without a code entry gets -1, the same value the writer takes for an event that has
    // no code.
    EXPECT_EQ(wall.events[2].codeIndex, -1);
    EXPECT_EQ(description.objects[2]->parent, 0);
    EXPECT_TRUE(description.objects[2]->managed);

    // The parser refuses a misspelt key or event name instead of skipping it, and it does not take
    // the number 1 for true. Messages quote the word at fault, so the checks look for that part of
    // the text only.
    const struct {
        const char* json;
        const char* error;
    } mistakes[] = {
        {R"({"objects": {}})", "objects must be a list"},
        {R"({"objects": [{"nmae": "x"}]})", "unknown key \"nmae\""},
        {R"({"objects": [{"events": [{"type": "stpe"}]}]})", "unknown event type \"stpe\""},
        {R"({"objects": [{"events": [{"subtype": 1}]}]})", "every event has a type"},
        {R"({"objects": [{"physics": {"points": [[1]]}}]})", "[x, y]"},
        {R"({"objects": [{"solid": 1}]})", "solid must be true or false"},
    };
    for (const auto& mistake : mistakes) {
        gamedata::GameDescription ignored;
        EXPECT_FALSE(gamedata::ParseGameDescription(mistake.json, &ignored, &error)) << mistake.json;
        EXPECT_NE(error.find(mistake.error), std::string::npos) << error;
    }
}

}  // namespace object_def_test
