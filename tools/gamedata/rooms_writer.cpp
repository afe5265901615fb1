// The room chunk: a count, one record offset per room index (0 for an empty
// slot), then per room its record and its four lists (backgrounds, views,
// placed instances, tiles), each {count, entry offsets}.
#include "tools/gamedata/rooms_writer.h"

#include <cstdint>
#include <cstring>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/room_layers_writer.h"

namespace gamedata {
namespace {

// A record is ten written words (40 bytes) padded with zeros to this size, so the words patched
// later, at +40 to +92, already exist.
constexpr uint32_t kRecordBytes = 96;
constexpr int kViewCount = 8;

// Reserves the offset slots before the entries, because an entry's position is known only when the
// ones before it are written. Slot i is patched with the chunk's end just before writeEntry(i)
// appends there, so the callback must append and nothing else may write in between. A count of 0
// still leaves a count word for the list offset to point at.
void WriteList(ChunkBuilder& chunk, uint32_t listWordAt, size_t count, auto&& writeEntry)
{
    chunk.PatchLabelRef(listWordAt, chunk.Here());
    chunk.U32(static_cast<uint32_t>(count));
    const uint32_t slots = chunk.Size();
    chunk.Pad(4 * count);
    for (size_t i = 0; i < count; ++i) {
        chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
        writeEntry(i);
    }
}

void WriteView(ChunkBuilder& chunk, const RoomViewDescription& view)
{
    chunk.U32(view.visible ? 1 : 0);
    for (int32_t word :
         {view.viewX, view.viewY, view.viewWidth, view.viewHeight, view.portX, view.portY, view.portWidth,
          view.portHeight, view.borderX, view.borderY, view.speedX, view.speedY, view.followObject})
        chunk.I32(word);
}

void WriteBackground(ChunkBuilder& chunk, const RoomBackgroundDescription& background)
{
    chunk.U32(background.visible ? 1 : 0);
    chunk.U32(background.foreground ? 1 : 0);
    chunk.I32(background.backgroundIndex);
    chunk.I32(background.x);
    chunk.I32(background.y);
    chunk.U32(background.tileHorizontally ? 1 : 0);
    chunk.U32(background.tileVertically ? 1 : 0);
    chunk.I32(background.horizontalSpeed);
    chunk.I32(background.verticalSpeed);
    chunk.U32(background.stretch ? 1 : 0);
}

void WriteInstance(ChunkBuilder& chunk, const RoomInstanceDescription& instance)
{
    chunk.I32(instance.x);
    chunk.I32(instance.y);
    chunk.I32(instance.objectIndex);
    chunk.I32(instance.id);
    chunk.I32(instance.creationCode);
    chunk.F32(instance.xScale);
    chunk.F32(instance.yScale);
    chunk.F32(instance.imageSpeed);
    chunk.I32(instance.imageIndex);
    chunk.U32(instance.colour);
    chunk.F32(instance.angle);
    chunk.I32(instance.preCreationCode);
}

// Writes the fixed part first, then the lists it points to. The offsets added to at are byte
// positions in the record, so adding or removing a field above the padding shifts them all.
void WriteRecord(ChunkBuilder& chunk, const RoomDescription& room)
{
    const uint32_t at = chunk.Size();
    chunk.StringRef(room.name);
    chunk.StringRef(room.caption);
    chunk.I32(room.width);
    chunk.I32(room.height);
    chunk.I32(room.speed);
    chunk.U32(room.persistent ? 1 : 0);
    chunk.U32(room.colour);
    chunk.U32(room.showColour ? 1 : 0);
    chunk.I32(room.creationCode);
    // Flags keep their low 16 bits and the version takes the high 16: flags 0x0001 with version 2
    // give 0x00020001.
    chunk.U32((room.flags & 0xFFFFu) | (static_cast<uint32_t>(room.recordVersion) << 16));
    chunk.Pad(kRecordBytes - (chunk.Size() - at));
    // Without a physics world the words at +56 and +76 to +84 keep the padding's zeros.
    if (room.physicsWorld) {
        chunk.PatchU32(at + 56, 1);
        // Copies the float's bit pattern, since PatchU32 takes an integer and a plain conversion
        // would turn 0.1 into 0.
        const auto bits = [](float value) {
            uint32_t word = 0;
            std::memcpy(&word, &value, sizeof word);
            return word;
        };
        chunk.PatchU32(at + 76, bits(room.gravityX));
        chunk.PatchU32(at + 80, bits(room.gravityY));
        chunk.PatchU32(at + 84, bits(room.pixelsToMetres));
    }
    WriteList(chunk, at + 40, room.backgrounds.size(),
              [&](size_t i) { WriteBackground(chunk, room.backgrounds[i]); });
    WriteList(chunk, at + 44, room.views.size(), [&](size_t i) { WriteView(chunk, room.views[i]); });
    WriteList(chunk, at + 48, room.instances.size(), [&](size_t i) { WriteInstance(chunk, room.instances[i]); });
    // The tile list is written empty: its offset leads to a count of 0.
    WriteList(chunk, at + 52, 0, [](size_t) {});
    // Below version 2 the word at +88 stays 0 and the room's layers are not written.
    if (room.recordVersion >= 2) WriteRoomLayers(chunk, at + 88, room.layers);
    // Version 3 also fills the record's last word, at +92, with the offset of a single zero word.
    if (room.recordVersion >= 3) {
        chunk.PatchLabelRef(at + 92, chunk.Here());
        chunk.U32(0);
    }
}

}  // namespace

ChunkBuilder& WriteRooms(GameDataWriter& writer, const std::vector<std::optional<RoomDescription>>& rooms)
{
    ChunkBuilder& chunk = writer.AddChunk("ROOM");
    chunk.U32(static_cast<uint32_t>(rooms.size()));
    const uint32_t slots = chunk.Size();
    chunk.Pad(4 * rooms.size());
    for (size_t i = 0; i < rooms.size(); ++i) {
        // The slot keeps its zero, so later rooms hold their indexes.
        if (!rooms[i].has_value()) continue;
        chunk.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), chunk.Here());
        WriteRecord(chunk, *rooms[i]);
    }
    return chunk;
}

}  // namespace gamedata
