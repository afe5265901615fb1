// The OBJT chunk: one record per object index (offset 0 leaves a hole), each
// with its fields, a physics block by format version, and its events listed
// per event type. Every offset and count is checked against the file before
// it is followed; a bad one fails the load with a line saying which.
#include <cstdio>
#include <cstring>

#include "runner/core/string/string_helpers.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/object/object_table.h"
#include "runner/script/code.h"

namespace {

// Nine words, at offsets 0 to 32: name, sprite, visible, managed, solid, depth, persistent, parent
// and mask.
constexpr uint32_t kRecordFixedBytes = 36;
constexpr uint32_t kActionRecordBytes = 36;
// The last word of the action record, 32 + 4 = 36, and the only one that is read.
constexpr uint32_t kActionCodeIndexAt = 32;

// Reads file words for one object and puts its index in each failure report. The pattern is to
// check a whole range once with Block or Count and then read inside it with Unchecked or Float;
// Word checks and reads a single value.
class RecordReader {
public:
    RecordReader(const ChunkView& chunk, uint32_t index) : m_chunk(chunk), m_index(index) {}

    bool Fits(uint32_t fileOffset, uint64_t bytes) const
    {
        // Subtracting avoids the wrap that adding offset and size could cause, and the first test
        // keeps the subtraction from going below zero. In a 100-byte file, 20 bytes at offset 90
        // fail because only 10 remain.
        return fileOffset <= m_chunk.fileSize && m_chunk.fileSize - fileOffset >= bytes;
    }

    bool Word(uint32_t fileOffset, uint32_t* out, const char* what) const
    {
        if (m_chunk.FileWord(fileOffset, out)) return true;
        GameData_Fail("Object %u: %s at offset %u lies outside the file", m_index, what, fileOffset);
        return false;
    }

    bool Block(uint32_t fileOffset, uint32_t bytes, const char* what) const
    {
        if (Fits(fileOffset, bytes)) return true;
        GameData_Fail("Object %u: %s at offset %u runs past the end of the file", m_index, what, fileOffset);
        return false;
    }

    // A count of `size`-byte entries that start at fileOffset must fit in the file.
    bool Count(uint32_t fileOffset, uint32_t count, uint32_t size, const char* what) const
    {
        // The product is taken in 64 bits: 0x40000000 entries of 4 bytes would come to 0 in 32
        // bits and pass the test.
        if (Fits(fileOffset, static_cast<uint64_t>(count) * size)) return true;
        GameData_Fail("Object %u: %s count %u at offset %u runs past the end of the file", m_index, what, count,
                      fileOffset);
        return false;
    }

    // Copies the bits instead of converting the number, so the word 0x3f800000 reads as 1.0. The
    // range must have been checked beforehand.
    float Float(uint32_t fileOffset) const
    {
        uint32_t bits = 0;
        m_chunk.FileWord(fileOffset, &bits);
        float value = 0.0f;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    // The result of the read is dropped, so a caller must first have passed the range through
    // Block or Count.
    uint32_t Unchecked(uint32_t fileOffset) const
    {
        uint32_t word = 0;
        m_chunk.FileWord(fileOffset, &word);
        return word;
    }

    // Held by reference, so the chunk view must outlive the reader.
    const ChunkView& m_chunk;
    uint32_t m_index;
};

// Bits 28-30 clear: bit 31 only marks the word and is not part of the index.
int32_t SpriteIndexOf(uint32_t word)
{
    // The word 0x80000005 becomes 5, while 0xffffffff has bits 28-30 set and stays whole, so it
    // still reads as -1.
    if ((word & 0x70000000u) == 0) word &= 0x7fffffffu;
    return static_cast<int32_t>(word);
}

// Reads the physics block; `end` becomes the offset just after it.
bool ReadPhysics(const RecordReader& reader, uint32_t record, uint32_t version, CObjectDef* object, uint32_t* end)
{
    // Both sizes are counted from the start of the record, so they include the 36 fixed bytes.
    // Nine physics words bring the total to 72, and the three added in version 9 to 84.
    const uint32_t headerBytes = version >= 9 ? 84 : 72;
    if (!reader.Block(record, headerBytes, "the physics block")) return false;
    object->m_usesPhysics = reader.Unchecked(record + 36) != 0;
    object->m_sensor = reader.Unchecked(record + 40) != 0;
    object->m_shapeKind = static_cast<int32_t>(reader.Unchecked(record + 44));
    object->m_density = reader.Float(record + 48);
    object->m_restitution = reader.Float(record + 52);
    object->m_collisionGroup = static_cast<int32_t>(reader.Unchecked(record + 56));
    object->m_linearDamping = reader.Float(record + 60);
    object->m_angularDamping = reader.Float(record + 64);
    const auto pointCount = static_cast<int32_t>(reader.Unchecked(record + 68));
    if (version >= 9) {
        object->m_friction = reader.Float(record + 72);
        object->m_awake = reader.Unchecked(record + 76) != 0;
        object->m_kinematic = reader.Unchecked(record + 80) != 0;
    } else {
        // Before version 9 the block has no words for these three fields, so they get fixed
        // values.
        object->m_friction = 0.2f;
        object->m_awake = true;
        object->m_kinematic = false;
    }
    // The points follow the header directly. With version 9 and a record at 1000 they start at
    // 1084; point 2 is at 1100, and three points put the end, where the events begin, at 1108.
    const uint32_t points = record + headerBytes;
    // The sign is tested before the count is cast to unsigned, where -1 would turn into
    // 4294967295.
    if (pointCount < 0) {
        GameData_Fail("Object %u: the physics shape point count %d is negative", reader.m_index, pointCount);
        return false;
    }
    if (!reader.Count(points, static_cast<uint32_t>(pointCount), 8, "the physics shape point")) return false;
    object->m_physicsPointCount = pointCount;
    if (pointCount > 0) {
        object->m_pPhysicsPoints = new PhysicsPoint[static_cast<uint32_t>(pointCount)];
        for (int32_t p = 0; p < pointCount; ++p) {
            const uint32_t at = points + 8 * static_cast<uint32_t>(p);
            object->m_pPhysicsPoints[p] = PhysicsPoint{reader.Float(at), reader.Float(at + 4)};
        }
    }
    *end = points + 8 * static_cast<uint32_t>(pointCount);
    return true;
}

// One event record: subtype, action count, action offsets; only the first
// action's code index is used.
bool ReadEvent(const RecordReader& reader, uint32_t at, int32_t type, CObjectDef* object)
{
    uint32_t subtype = 0;
    uint32_t actionCount = 0;
    if (!reader.Word(at, &subtype, "an event record") || !reader.Word(at + 4, &actionCount, "an event record"))
        return false;
    // Covers the whole offset array, which is what allows the first action offset to be read
    // unchecked below.
    if (!reader.Count(at + 8, actionCount, 4, "the action")) return false;
    // Stays -1, meaning no code, when the event has no actions or its first action offset is 0.
    int32_t codeIndex = -1;
    if (actionCount > 0) {
        const uint32_t action = reader.Unchecked(at + 8);
        if (action != 0) {
            if (!reader.Block(action, kActionRecordBytes, "an action record")) return false;
            codeIndex = static_cast<int32_t>(reader.Unchecked(action + kActionCodeIndexAt));
        }
    }
    if (!GameData_CodeIndexValid(codeIndex)) {
        GameData_Fail("Object %u: event %d:%u names code %d, which the game does not have", reader.m_index, type,
                      subtype, codeIndex);
        return false;
    }
    // The code may be null and the event is added all the same. Its key then still keeps
    // InheritEvents from copying an ancestor's event into this object's map.
    CCode* code = codeIndex != -1 && Code_IsPresent() ? new CCode(codeIndex) : nullptr;
    Object_AddEvent(object, Event_Key(type, static_cast<int32_t>(subtype)), ObjectEvent_New(object->m_index, code));
    return true;
}

// Follows three levels of offsets: the table of types, the event list of each type, and the event
// records. The position in the outer table is the event type itself, and an offset of 0 at either
// level means there is nothing to read.
bool ReadEvents(const RecordReader& reader, uint32_t at, CObjectDef* object)
{
    uint32_t typeCount = 0;
    if (!reader.Word(at, &typeCount, "the event type count")) return false;
    if (!reader.Count(at + 4, typeCount, 4, "the event type")) return false;
    for (uint32_t type = 0; type < typeCount; ++type) {
        const uint32_t list = reader.Unchecked(at + 4 + 4 * type);
        if (list == 0) continue;
        uint32_t eventCount = 0;
        if (!reader.Word(list, &eventCount, "an event list")) return false;
        if (!reader.Count(list + 4, eventCount, 4, "the event")) return false;
        for (uint32_t e = 0; e < eventCount; ++e) {
            const uint32_t event = reader.Unchecked(list + 4 + 4 * e);
            if (event != 0 && !ReadEvent(reader, event, static_cast<int32_t>(type), object)) return false;
        }
    }
    return true;
}

// Fills an object that is not yet in the table, so on false the caller still owns it and must
// delete it.
bool ReadRecord(const ChunkView& chunk, uint32_t record, CObjectDef* object)
{
    const RecordReader reader(chunk, static_cast<uint32_t>(object->m_index));
    if (!reader.Block(record, kRecordFixedBytes, "the record")) return false;
    const uint32_t nameOffset = reader.Unchecked(record);
    if (nameOffset != 0) {
        const char* name = chunk.Text(nameOffset);
        if (name == nullptr) {
            GameData_Fail("Object %u: the name at offset %u lies outside the file", reader.m_index, nameOffset);
            return false;
        }
        // An empty name is handled like offset 0: m_pName is not set.
        if (name[0] != '\0') object->m_pName = String_Duplicate(name);
    }
    object->m_spriteIndex = SpriteIndexOf(reader.Unchecked(record + 4));
    uint32_t flags = 0;
    if (reader.Unchecked(record + 8) != 0) flags |= OBJECT_VISIBLE;
    if (reader.Unchecked(record + 12) != 0) {
        flags |= OBJECT_MANAGED;
        // Set while the records are still being read; if a later one fails, Object_Init resets it.
        g_AnyObjectManaged = true;
    }
    if (reader.Unchecked(record + 16) != 0) flags |= OBJECT_SOLID;
    if (reader.Unchecked(record + 24) != 0) flags |= OBJECT_PERSISTENT;
    object->m_flags = flags;
    // Depth lies at offset 20, between the solid word at 16 and the persistent word at 24.
    object->m_depth = static_cast<int32_t>(reader.Unchecked(record + 20));
    object->m_parentIndex = static_cast<int32_t>(reader.Unchecked(record + 28));
    object->m_maskIndex = static_cast<int32_t>(reader.Unchecked(record + 32));

    // Before version 6 the events come straight after the fixed fields. From version 6 on,
    // ReadPhysics moves this offset past the physics block and its points.
    uint32_t events = record + kRecordFixedBytes;
    const uint32_t version = g_GameHeader.formatVersion;
    if (version >= 6 && !ReadPhysics(reader, record, version, object, &events)) return false;
    return ReadEvents(reader, events, object);
}

void AddInternalObject(int32_t index)
{
    // The prefix size already includes the terminator, and the 12 further characters are enough
    // for the longest 32-bit number, -2147483648, which takes 11.
    char name[sizeof kInternalObjectPrefix + 12];
    std::snprintf(name, sizeof name, "%s%d", kInternalObjectPrefix, index);
    auto* object = new CObjectDef(index);
    object->m_pName = String_Duplicate(name);
    ObjectTable_Insert(object);
    g_InternalObjectIndex = index;
    g_ObjectCount = index + 1;
}

// The order of the steps matters. Each record must be in the table before parents are linked,
// since a parent may have a higher index than its child, and widening collision events needs the
// children maps that linking fills. The internal object comes last, so neither step touches it.
bool ReadRecords(const ChunkView& chunk)
{
    uint32_t count = 0;
    // Dividing the chunk length avoids multiplying a count that has not been checked yet. A
    // 20-byte chunk has room for (20 - 4) / 4 = 4 offsets.
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The OBJT chunk's count does not fit its %u bytes", chunk.length);
        return false;
    }
    // Must be set before Object_LinkParents, whose loop check sizes an array by this count and
    // indexes it by object index.
    g_ObjectCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t record = 0;
        chunk.Word(4 + 4 * i, &record);
        // A hole uses up its index without a record, so the objects after it keep their positions
        // as indexes.
        if (record == 0) continue;
        auto* object = new CObjectDef(static_cast<int32_t>(i));
        if (!ReadRecord(chunk, record, object)) {
            // The table does not own this record yet, so it is deleted here. Events already made
            // for it are in the event store and are freed when Object_LoadChunk calls Object_Init.
            delete object;
            return false;
        }
        ObjectTable_Insert(object);
    }
    if (!Object_LinkParents()) return false;
    Object_ResolveEvents();
    AddInternalObject(static_cast<int32_t>(count));
    return true;
}

}  // namespace

bool Object_LoadChunk(const ChunkView& chunk)
{
    // Even a chunk with no objects leaves the internal object behind, so after any successful load
    // this count is above zero.
    if (ObjectTable_RecordCount() != 0) {
        GameData_Fail("A second OBJT chunk: the objects are already loaded");
        return false;
    }
    if (ReadRecords(chunk)) return true;
    // No half-read object may outlive a failed load.
    Object_Init();
    return false;
}
