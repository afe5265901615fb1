// The ROOM chunk: a count, one record offset per room index (0 for an empty
// slot), and per room its settings and lists of backgrounds, views, placed
// instances and tiles. Every offset and count is checked against the file
// before it is followed; a bad one fails the load with a line saying which.
#include <cmath>
#include <cstring>
#include <memory>

#include "runner/assets/background.h"
#include "runner/core/error/error_context.h"
#include "runner/gamedata/game_data.h"
#include "runner/room/camera/room_cameras.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/script/code.h"

namespace {

// The sizes below are in bytes, except for backgrounds and views, which are counted in 4-byte
// words and multiplied by 4 where the lists are checked: 10 words make 40 bytes, 14 make 56.
constexpr uint32_t kRecordBytes = 96;
// Covers the words at offsets 0 to 84, which are read whatever the record version. The layer
// offset at 88 and the sequence offset at 92 are checked separately, so an older record may end
// here.
constexpr uint32_t kRecordBytesBeforeLayers = 88;
constexpr uint32_t kBackgroundWords = 10;
constexpr uint32_t kViewWords = 14;
constexpr uint32_t kPlacedRecordBytes = 48;

class RoomReader {
public:
    RoomReader(const ChunkView& chunk, uint32_t index) : m_chunk(chunk), m_index(index) {}

    bool Fits(uint32_t fileOffset, uint64_t bytes) const
    {
        // Comparing the offset first keeps the subtraction from wrapping, and subtracting avoids a
        // sum that could overflow. With a file of 120 bytes and an offset of 100, a block of 20
        // bytes fits and one of 24 does not.
        return fileOffset <= m_chunk.fileSize && m_chunk.fileSize - fileOffset >= bytes;
    }
    bool Block(uint32_t fileOffset, uint64_t bytes, const char* what) const
    {
        // Offset 0 counts as missing, so a list that is absent altogether fails the room; an empty
        // list still needs a count word of 0.
        if (fileOffset != 0 && Fits(fileOffset, bytes)) return true;
        GameData_Fail("Room %u: %s at offset %u runs past the end of the file", m_index, what, fileOffset);
        return false;
    }
    uint32_t U(uint32_t fileOffset) const
    {
        uint32_t word = 0;
        m_chunk.FileWord(fileOffset, &word);
        return word;
    }
    int32_t I(uint32_t fileOffset) const { return static_cast<int32_t>(U(fileOffset)); }
    float F(uint32_t fileOffset) const
    {
        const uint32_t bits = U(fileOffset);
        float value = 0.0f;
        // Copying the bits reinterprets the word as a float without breaking the aliasing rules
        // that a pointer cast would.
        std::memcpy(&value, &bits, 4);
        return value;
    }

    // A list {count, count entry offsets}: each entry of `entryBytes` checked.
    bool List(uint32_t listOffset, uint32_t entryBytes, const char* what, std::vector<uint32_t>* entries) const
    {
        if (!Block(listOffset, 4, what)) return false;
        const uint32_t count = U(listOffset);
        // Block has shown that the count word fits, so listOffset + 4 cannot wrap. The product is
        // taken in 64 bits because a count of 0x40000000 times 4 would become 0 in 32 bits and
        // pass.
        if (!Fits(listOffset + 4, uint64_t{count} * 4)) {
            GameData_Fail("Room %u: %s count %u at offset %u runs past the end of the file", m_index, what, count,
                          listOffset);
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t entry = U(listOffset + 4 + 4 * i);
            // A bad entry stops the list at once. Entries already pushed stay in the vector, so
            // the caller must drop the whole result on false.
            if (!Block(entry, entryBytes, what)) return false;
            entries->push_back(entry);
        }
        return true;
    }

    // A gravity component is stored as a float and kept as a whole number:
    // NaN, an infinity or a value past int32 refuses the room.
    bool Gravity(uint32_t fileOffset, const char* axis, int32_t* out) const
    {
        // Truncation comes before the range test, so 9.8 is kept as 9 and -0.5 as 0. NaN fails
        // both comparisons and lands in the error below, which keeps the cast to int32 defined.
        const double value = std::trunc(static_cast<double>(F(fileOffset)));
        if (value >= -2147483648.0 && value <= 2147483647.0) {
            *out = static_cast<int32_t>(value);
            return true;
        }
        GameData_Fail("ROOM: room %u: the gravity %s at offset %u is %g, not a whole number in range", m_index, axis,
                      fileOffset, static_cast<double>(F(fileOffset)));
        return false;
    }

    // Has to pass before an index read from the file goes to CodeEntry, which does not check it.
    bool CodeIndex(int32_t index, const char* what) const
    {
        if (GameData_CodeIndexValid(index)) return true;
        GameData_Fail("Room %u: %s names code %d, which the game does not have", m_index, what, index);
        return false;
    }

    // Held by reference, so the chunk must outlive the reader. Room_Load makes one temporary
    // reader for each room over its own argument.
    const ChunkView& m_chunk;
    uint32_t m_index;
};

// Entries past the eighth are ignored, and slots without an entry keep the defaults of
// RoomBackground. The room's width and height must be set already, since stretching divides them
// by the asset's size.
void ReadBackgrounds(const RoomReader& reader, const std::vector<uint32_t>& entries, CRoom* room)
{
    for (size_t i = 0; i < entries.size() && i < kRoomBackgroundCount; ++i) {
        const uint32_t at = entries[i];
        RoomBackground& background = room->m_Backgrounds[i];
        background.visible = reader.U(at) != 0;
        background.foreground = reader.U(at + 4) != 0;
        background.backgroundIndex = reader.I(at + 8);
        background.x = static_cast<float>(reader.I(at + 12));
        background.y = static_cast<float>(reader.I(at + 16));
        background.tileHorizontally = reader.U(at + 20) != 0;
        background.tileVertically = reader.U(at + 24) != 0;
        background.horizontalSpeed = static_cast<float>(reader.I(at + 28));
        background.verticalSpeed = static_cast<float>(reader.I(at + 32));
        // A stretched background covers the room: its scales come from the
        // size of the asset, when that has been read by then.
        const CBackground* asset = reader.U(at + 36) != 0 ? Background_Get(background.backgroundIndex) : nullptr;
        // The test for a positive size prevents a division by zero; without it the scale stays as
        // it was. A room 640 wide over an asset 320 wide gives a scale of 2.
        if (asset != nullptr && asset->width > 0)
            background.xScale = static_cast<float>(room->m_width) / static_cast<float>(asset->width);
        if (asset != nullptr && asset->height > 0)
            background.yScale = static_cast<float>(room->m_height) / static_cast<float>(asset->height);
        // The ten words of the record end with the stretch flag at offset 36, so blend and alpha
        // have no stored value and are set here.
        background.blend = 0xFFFFFF;
        background.alpha = 1.0f;
    }
}

// Fills at most eight views, each from a record of 56 bytes whose last word is the followed object
// at offset 52. Position and size are stored as whole numbers and become floats.
void ReadViews(const RoomReader& reader, const std::vector<uint32_t>& entries, CRoom* room)
{
    for (size_t i = 0; i < entries.size() && i < kRoomViewCount; ++i) {
        const uint32_t at = entries[i];
        RoomView& view = room->m_Views[i];
        view.visible = reader.U(at) != 0;
        view.viewX = static_cast<float>(reader.I(at + 4));
        view.viewY = static_cast<float>(reader.I(at + 8));
        view.viewWidth = static_cast<float>(reader.I(at + 12));
        view.viewHeight = static_cast<float>(reader.I(at + 16));
        view.portX = reader.I(at + 20);
        view.portY = reader.I(at + 24);
        view.portWidth = reader.I(at + 28);
        view.portHeight = reader.I(at + 32);
        view.angle = 0.0f;
        view.borderX = reader.I(at + 36);
        view.borderY = reader.I(at + 40);
        view.speedX = reader.I(at + 44);
        view.speedY = reader.I(at + 48);
        view.followObject = reader.I(at + 52);
        // Comes last because the camera is made from the view, which has to be filled in by then.
        view.cameraId = Room_CreateViewCamera(view);
    }
}

// Registers the code index in the code table and returns the resulting entry, so records hold
// pointers rather than indexes.
CCode* CodeEntry(int32_t codeId) { return Code_GetEntry(Code_AddEntry(codeId, 0)); }

// Reads twelve words, the last at offset 44. List must have checked the 48 bytes, and CodeIndex
// the two code indexes at 16 and 44.
RoomInstanceRecord ReadPlacedInstance(const RoomReader& reader, uint32_t at)
{
    RoomInstanceRecord record;
    record.x = reader.I(at);
    record.y = reader.I(at + 4);
    record.objectIndex = reader.I(at + 8);
    record.id = reader.I(at + 12);
    record.creationCode = CodeEntry(reader.I(at + 16));
    record.xScale = reader.F(at + 20);
    record.yScale = reader.F(at + 24);
    record.imageSpeed = reader.F(at + 28);
    record.imageIndex = reader.I(at + 32);
    record.colour = reader.U(at + 36);
    record.angle = reader.F(at + 40);
    record.preCreationCode = CodeEntry(reader.I(at + 44));
    return record;
}

// A tile record has the same 48 bytes as an instance record but its own layout: the scales start
// at 36 here, not at 20.
RoomTileRecord ReadTile(const RoomReader& reader, uint32_t at)
{
    RoomTileRecord tile;
    tile.x = reader.I(at);
    tile.y = reader.I(at + 4);
    tile.backgroundIndex = reader.I(at + 8);
    tile.sourceLeft = reader.I(at + 12);
    tile.sourceTop = reader.I(at + 16);
    tile.width = reader.I(at + 20);
    tile.height = reader.I(at + 24);
    tile.depth = reader.I(at + 28);
    tile.id = reader.I(at + 32);
    tile.xScale = reader.F(at + 36);
    tile.yScale = reader.F(at + 40);
    tile.colour = reader.U(at + 44);
    return tile;
}

// Fills a new room from its record. On false the room may be half filled and must be thrown away,
// as Room_Load does. Settings come first because the physics world, the stretched backgrounds and
// the version checks further down depend on them.
bool ReadRoom(const RoomReader& reader, uint32_t at, CRoom* room)
{
    if (!reader.Block(at, kRecordBytesBeforeLayers, "the room record")) return false;
    // A name offset of 0 gives an empty name; any other offset must lead to a text, or the load
    // fails.
    const char* name = reader.U(at) == 0 ? "" : reader.m_chunk.Text(reader.U(at));
    if (name == nullptr) {
        GameData_Fail("Room %u: the name at offset %u is not a text inside the file", reader.m_index, reader.U(at));
        return false;
    }
    room->m_name = name;
    // Without a caption offset m_hasCaption is left alone, which keeps a missing caption distinct
    // from an empty one.
    if (reader.U(at + 4) != 0) {
        const char* caption = reader.m_chunk.Text(reader.U(at + 4));
        if (caption == nullptr) {
            GameData_Fail("Room %u: the caption at offset %u is not a text inside the file", reader.m_index,
                          reader.U(at + 4));
            return false;
        }
        room->m_caption = caption;
        room->m_hasCaption = true;
    }
    room->m_width = reader.I(at + 8);
    room->m_height = reader.I(at + 12);
    room->m_speed = reader.I(at + 16);
    room->m_persistent = reader.U(at + 20) != 0;
    room->m_colour = reader.U(at + 24);
    room->m_showColour = reader.U(at + 28) != 0;
    if (!reader.CodeIndex(reader.I(at + 32), "its creation code")) return false;
    if (Code_IsPresent()) {
        room->m_hasCreationCodeName = true;
        // An index of -1 stands for no creation code, so no table entry is made for it.
        if (reader.I(at + 32) != -1) room->m_pCreationCode = CodeEntry(reader.I(at + 32));
    }
    // The low bits are switches and the upper 16 bits the record version. Bit 2 is inverted: set,
    // it turns clearing the display buffer off. For example 0x00020003 enables views, clears both
    // the viewport background and the display buffer, and gives version 2.
    const uint32_t flags = reader.U(at + 36);
    room->m_enableViews = (flags & 1) != 0;
    room->m_clearViewportBackground = (flags & 2) != 0;
    room->m_clearDisplayBuffer = (flags & 4) == 0;
    room->m_recordVersion = static_cast<int16_t>(flags >> 16);
    // Older formats leave the physics settings at their defaults and never get a world here.
    if (g_GameHeader.formatVersion >= 6) {
        room->m_physicsWorldEnabled = reader.U(at + 56) != 0;
        if (!reader.Gravity(at + 76, "x", &room->m_gravityX)) return false;
        if (!reader.Gravity(at + 80, "y", &room->m_gravityY)) return false;
        room->m_pixelsToMetres = reader.F(at + 84);
        // The world takes its scale, gravity and update speed from the room, so those fields have
        // to be read before this call.
        if (room->m_physicsWorldEnabled) Room_CreatePhysicsWorld(room);
    }

    std::vector<uint32_t> backgrounds, views, instances, tiles;
    // All four lists are checked before any entry is used, which is what lets the readers below
    // fetch fields without further bounds checks.
    if (!reader.List(reader.U(at + 40), 4 * kBackgroundWords, "the background list", &backgrounds)) return false;
    if (!reader.List(reader.U(at + 44), 4 * kViewWords, "the view list", &views)) return false;
    if (!reader.List(reader.U(at + 48), kPlacedRecordBytes, "the instance list", &instances)) return false;
    if (!reader.List(reader.U(at + 52), kPlacedRecordBytes, "the tile list", &tiles)) return false;
    ReadBackgrounds(reader, backgrounds, room);
    ReadViews(reader, views, room);
    auto records = std::make_shared<RoomRecords>();
    records->hasInstanceList = !instances.empty();
    for (uint32_t entry : instances) {
        // Both indexes are tested before ReadPlacedInstance turns them into code entries.
        if (!reader.CodeIndex(reader.I(entry + 16), "an instance's creation code") ||
            !reader.CodeIndex(reader.I(entry + 44), "an instance's pre-creation code"))
            return false;
        records->instances.push_back(ReadPlacedInstance(reader, entry));
    }
    for (uint32_t entry : tiles) records->tiles.push_back(ReadTile(reader, entry));
    room->m_pRecords = std::move(records);

    // The layer offset occupies bytes 88 to 91, so the record must now reach 92 bytes; version 3
    // needs the full 96 for the sequence offset.
    if (room->m_recordVersion >= 2) {
        if (!reader.Block(at, kRecordBytes - 4, "the layer data offset")) return false;
        if (!Room_LoadLayers(room, reader.m_chunk, reader.U(at + 88))) return false;
    }
    if (room->m_recordVersion >= 3) {
        if (!reader.Block(at, kRecordBytes, "the sequence data offset")) return false;
        Room_ReadSequences(room, reader.m_chunk, reader.U(at + 92));
    }
    return true;
}

}  // namespace

// Cameras are reset before the rooms because reading views creates new ones, and
// Room_CamerasLoaded runs only after the last room. A failure returns at once, leaving the rooms
// already placed in their slots.
bool Room_Load(const ChunkView& chunk)
{
    Room_Init();
    Room_ResetCameras();
    // Errors in a room's creation code name the room.
    g_ErrorContextHooks.roomName = Room_GetName;
    uint32_t count = 0;
    if (!chunk.Word(0, &count)) {
        GameData_Fail("ROOM: the chunk has no room count");
        return false;
    }
    // Dividing the remaining length avoids an overflow in count * 4. A chunk of 20 bytes has room
    // for 4 offsets after the count.
    if (count > (chunk.length - 4) / 4) {
        GameData_Fail("ROOM: %u room offsets run past the end of the chunk", count);
        return false;
    }
    Room_SetSlotCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 0;
        chunk.Word(4 + 4 * i, &at);
        // An empty slot is skipped but keeps its number, so later rooms do not shift down.
        if (at == 0) continue;
        auto room = std::make_unique<CRoom>();
        // The room is still owned by the local pointer here, so a failed read frees it and its
        // slot never sees it.
        if (!ReadRoom(RoomReader(chunk, i), at, room.get())) return false;
        Room_SetSlot(static_cast<int32_t>(i), std::move(room));
    }
    Room_CamerasLoaded();
    return true;
}
