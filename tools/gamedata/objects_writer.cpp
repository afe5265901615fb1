// The object chunk: a count, one record offset per object index (0 for a
// hole), then the records. A record's event part lists, per event type, the
// events of that type; each event has one action whose code index sits at
// byte 32 of the action record.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/objects_writer.h"

namespace gamedata {
namespace {

// Create to PreCreate: every game lists at least these types.
constexpr int32_t kMinimumEventTypes = 15;
constexpr uint32_t kActionRecordBytes = 36;
constexpr uint32_t kActionCodeIndexAt = 32;

// The point count comes before the version 9 words, but the points come after them. With 2 points
// the part takes 13 words before version 9 and 16 from then on.
void WritePhysics(ChunkBuilder& chunk, const PhysicsDescription& physics, uint32_t version)
{
    chunk.U32(physics.enabled ? 1 : 0);
    chunk.U32(physics.sensor ? 1 : 0);
    chunk.I32(physics.shape);
    chunk.F32(physics.density);
    chunk.F32(physics.restitution);
    chunk.I32(physics.group);
    chunk.F32(physics.linearDamping);
    chunk.F32(physics.angularDamping);
    chunk.U32(static_cast<uint32_t>(physics.points.size()));
    if (version >= 9) {
        chunk.F32(physics.friction);
        chunk.U32(physics.awake ? 1 : 0);
        chunk.U32(physics.kinematic ? 1 : 0);
    }
    for (const PhysicsPointDescription& point : physics.points) {
        chunk.F32(point.x);
        chunk.F32(point.y);
    }
}

// Writes an event as its subtype, an action count of 1, one offset slot and the action itself.
// With the event at byte 0, the slot is at 8, the action at 12 and the code index at 44, for 48
// bytes in all.
void WriteEvent(ChunkBuilder& chunk, const EventDescription& event)
{
    chunk.I32(event.subtype);
    chunk.U32(1);
    const uint32_t actionSlot = chunk.Size();
    chunk.U32(0);
    // The action starts right behind its own slot, so the slot is patched to the current end of
    // the chunk.
    chunk.PatchLabelRef(actionSlot, chunk.Here());
    const uint32_t action = chunk.Size();
    chunk.Pad(kActionRecordBytes);
    // The code index is the only field of the action filled in; the other words stay as Pad left
    // them.
    chunk.PatchU32(action + kActionCodeIndexAt, static_cast<uint32_t>(event.codeIndex));
}

// Groups a flat list of events by type: a type count, one offset slot per type, then for each type
// a list of its events.
void WriteEventPart(ChunkBuilder& chunk, const std::vector<EventDescription>& events)
{
    int32_t typeCount = kMinimumEventTypes;
    for (const EventDescription& event : events) {
        // The loop below starts at type 0, so an event with a negative type would otherwise be
        // dropped silently.
        if (event.type < 0) throw std::invalid_argument("an event type is 0 or more");
        // Types serve as indexes, so the count is the highest type plus one: a type 20 event makes
        // 21 lists, while types up to 14 leave the minimum of 15.
        typeCount = std::max(typeCount, event.type + 1);
    }
    chunk.U32(static_cast<uint32_t>(typeCount));
    const uint32_t listSlots = chunk.Size();
    chunk.Pad(4 * static_cast<size_t>(typeCount));
    for (int32_t type = 0; type < typeCount; ++type) {
        // Each type gets a list, even one with no events, whose count is then 0. No type slot is
        // left unpatched.
        chunk.PatchLabelRef(listSlots + 4 * static_cast<uint32_t>(type), chunk.Here());
        std::vector<const EventDescription*> ofType;
        // Scanning the whole list for each type keeps the events of one type in the order they
        // were given.
        for (const EventDescription& event : events)
            if (event.type == type) ofType.push_back(&event);
        chunk.U32(static_cast<uint32_t>(ofType.size()));
        const uint32_t eventSlots = chunk.Size();
        chunk.Pad(4 * ofType.size());
        for (size_t e = 0; e < ofType.size(); ++e) {
            chunk.PatchLabelRef(eventSlots + 4 * static_cast<uint32_t>(e), chunk.Here());
            WriteEvent(chunk, *ofType[e]);
        }
    }
}

void WriteRecord(ChunkBuilder& chunk, const ObjectDescription& object, uint32_t version)
{
    chunk.StringRef(object.name);
    chunk.I32(object.sprite);
    chunk.U32(object.visible ? 1 : 0);
    chunk.U32(object.managed ? 1 : 0);
    chunk.U32(object.solid ? 1 : 0);
    chunk.I32(object.depth);
    chunk.U32(object.persistent ? 1 : 0);
    chunk.I32(object.parent);
    chunk.I32(object.mask);
    // Before version 6 the event part follows the mask word directly.
    if (version >= 6) WritePhysics(chunk, object.physics, version);
    WriteEventPart(chunk, object.events);
}

}  // namespace

ChunkBuilder& WriteObjects(GameDataWriter& writer, const std::vector<std::optional<ObjectDescription>>& objects,
                           uint32_t formatVersion)
{
    ChunkBuilder& chunk = writer.AddChunk("OBJT");
    chunk.U32(static_cast<uint32_t>(objects.size()));
    const uint32_t recordSlots = chunk.Size();
    // Slots are reserved for holes too, so that an object's index stays its position in the list.
    chunk.Pad(4 * objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]) continue;
        // Patched before the record is written, while the end of the chunk is still the record's
        // start.
        chunk.PatchLabelRef(recordSlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        WriteRecord(chunk, *objects[i], formatVersion);
    }
    return chunk;
}

}  // namespace gamedata
