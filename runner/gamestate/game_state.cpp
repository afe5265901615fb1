// Saved games: the container, its global record, and the load that waits
// for the start of the next frame.
#include "runner/gamestate/game_state.h"

#include <string>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/console.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/room_codes.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/value.h"
#include "runner/debug/debugger_link.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamestate/buffer_value_stream.h"
#include "runner/gfx/draw_state.h"
#include "runner/input/virtual_keys.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/room/room_saved.h"
#include "runner/room/room_table.h"
#include "runner/room/variables/global_variables.h"
#include "runner/script/variable_globals.h"
#include "runner/storage/load_save.h"

namespace {

constexpr int32_t kDebugEventGameFlow = 2;
constexpr int32_t kSaveBufferSize = 0x20000;
// A camera slot's record after its exists word: id, six matrices, nine
// floats, target, three scripts and two flags.
constexpr size_t kCameraRecordBytes = 4 + 6 * 16 * 4 + 9 * 4 + 4 + 3 * 4 + 2 * 4;

// The buffer the next frame start loads: a game's buffer by index, looked
// up only then. An index this file made (game_load) is also owned here.
int32_t s_pendingBuffer = -1;
int32_t s_ownedIndex = -1;
std::string s_pendingFileName;

void AddDebugEvent(const char* text)
{
    // A game built for debugging (debug byte 0) reports its game flow.
    if ((g_GameHeader.debugByte & 1u) == 0) Debug_AddEvent(text, kDebugEventGameFlow);
}

const char* CaptionText(const RefString* caption) { return caption != nullptr ? caption->Text() : ""; }

void SetCaption(RefString** slot, const char* text)
{
    RValue value;
    RValue_InitString(&value, text);
    RefString* kept = RValue_Kind(&value) == VALUE_STRING ? value.str : nullptr;
    if (kept != nullptr) ++kept->m_refCount;
    if (*slot != nullptr) (*slot)->Release();
    *slot = kept;
    RValue_Release(&value);
}

void WriteBool(ValueStream* stream, bool value) { stream->WriteS32(value ? 1 : 0); }

void WriteGlobalRecord(ValueStream* stream)
{
    stream->WriteS32(GAME_STATE_VERSION);
    stream->WriteS32(static_cast<int32_t>(g_GameHeader.gameId));
    stream->WriteS32(g_CurrentRoomIndex);
    stream->WriteS32(g_NewRoomCode);
    stream->WriteS32(g_TransitionKind);
    stream->WriteS32(g_Score);
    WriteBool(stream, g_ShowScore);
    WriteBool(stream, g_ShowScoreSet);
    stream->WriteString(CaptionText(g_CaptionScore));
    stream->WriteS32(g_Lives);
    WriteBool(stream, g_ShowLives);
    stream->WriteString(CaptionText(g_CaptionLives));
    stream->WriteF64(g_Health);
    WriteBool(stream, g_ShowHealth);
    stream->WriteString(CaptionText(g_CaptionHealth));
    stream->WriteS32(g_CursorSprite);
    // The room is drawn while draw events are on; both fields follow that switch.
    WriteBool(stream, g_DrawSwitches.drawEvents);
    WriteBool(stream, g_DrawSwitches.drawEvents);
}

// The 18 fields as read, applied only once the whole state has been checked.
struct GlobalRecord {
    int32_t version = 0;
    int32_t gameId = 0;
    int32_t room = 0;
    int32_t newRoomCode = -1;
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = false;
    bool showScoreSet = false;
    std::string captionScore;
    int32_t lives = 0;
    bool showLives = false;
    std::string captionLives;
    double health = 0;
    bool showHealth = false;
    std::string captionHealth;
    int32_t cursorSprite = -1;
    bool roomDrawing = true;
    bool drawEvents = true;
};

bool ReadBool(ValueStream* stream) { return stream->ReadS32() > 0; }

// False when the format word is not the container's.
bool ReadGlobalRecord(ValueStream* stream, GlobalRecord* record)
{
    record->version = stream->ReadS32();
    if (record->version != GAME_STATE_VERSION) return false;
    record->gameId = stream->ReadS32();
    record->room = stream->ReadS32();
    record->newRoomCode = stream->ReadS32();
    record->transitionKind = stream->ReadS32();
    record->score = stream->ReadS32();
    record->showScore = ReadBool(stream);
    record->showScoreSet = ReadBool(stream);
    record->captionScore = stream->ReadString();
    record->lives = stream->ReadS32();
    record->showLives = ReadBool(stream);
    record->captionLives = stream->ReadString();
    record->health = stream->ReadF64();
    record->showHealth = ReadBool(stream);
    record->captionHealth = stream->ReadString();
    record->cursorSprite = stream->ReadS32();
    record->roomDrawing = ReadBool(stream);
    record->drawEvents = ReadBool(stream);
    return true;
}

void ApplyGlobalRecord(const GlobalRecord& record)
{
    g_GameHeader.gameId = static_cast<uint32_t>(record.gameId);
    g_CurrentRoomIndex = record.room;
    g_NewRoomCode = record.newRoomCode;
    g_TransitionKind = record.transitionKind;
    g_Score = record.score;
    g_ShowScore = record.showScore;
    g_ShowScoreSet = record.showScoreSet;
    SetCaption(&g_CaptionScore, record.captionScore.c_str());
    g_Lives = record.lives;
    g_ShowLives = record.showLives;
    SetCaption(&g_CaptionLives, record.captionLives.c_str());
    g_Health = record.health;
    g_ShowHealth = record.showHealth;
    SetCaption(&g_CaptionHealth, record.captionHealth.c_str());
    g_CursorSprite = record.cursorSprite;
    g_DrawSwitches.drawEvents = record.drawEvents;
}

// A camera's id is its slot, so a saved id lies within the saved table (or
// is -1, which takes a free slot): any other would size the table by it.
bool SkipCameras(BufferValueStream* stream)
{
    const int32_t count = stream->ReadS32();
    if (count < 0 || static_cast<size_t>(count) > stream->BytesLeft() / 4) return false;
    for (int32_t slot = 0; slot < count; ++slot) {
        if (stream->ReadS32() == 0) continue;
        const int32_t id = stream->ReadS32();
        if (id < -1 || id >= count || !stream->Skip(kCameraRecordBytes - 4)) return false;
    }
    return !stream->Failed();
}

// The pending room change a state carries is one of the change codes or a
// room of the game: the next frame start switches to it.
bool RoomCodeFits(int32_t code)
{
    switch (code) {
    case ROOM_CODE_NONE:
    case ROOM_CODE_END:
    case ROOM_CODE_RESTART:
    case ROOM_CODE_LOAD:
    case ROOM_CODE_STOP: return true;
    default: return Room_Exists(code);
    }
}

// Checks what can be checked before the rooms replace the running ones: the
// global record, the globals' counts, the camera table's extent, the room
// count against the room table and the pending room change. Leaves the position after the room
// section's header; false to load nothing (a state that does not fit is
// refused as quietly as one of another format).
bool CheckState(BufferValueStream* stream, GlobalRecord* record)
{
    // A state of another format loads nothing, without a word.
    if (!ReadGlobalRecord(stream, record)) return false;
    if (stream->Failed() || !Variable_SkipGlobals(stream)) return false;
    if (!SkipCameras(stream)) return false;
    const int32_t rooms = stream->ReadS32();
    stream->ReadS32();
    stream->ReadS32();
    return !stream->Failed() && rooms >= 0 && rooms <= Room_Count() && record->room >= 0 && record->room < rooms &&
           RoomCodeFits(record->newRoomCode);
}

// A room read but never entered: its instances are in no list or table of
// the running game, so they go straight back to the allocator.
void DiscardRoom(CRoom* room)
{
    std::vector<CInstance*> instances;
    for (RoomInstanceList* list : {&room->m_Active, &room->m_Deactive}) {
        while (list->first != nullptr) {
            CInstance* instance = list->first;
            list->Remove(instance);
            instances.push_back(instance);
        }
    }
    for (CInstance* instance : instances) {
        GC_RemoveRoot(instance);
        GC_ForgetObject(instance);
        instance->PreFree();
        OVObjectBase_Free(instance, false);
    }
    delete room;
}

// The saved rooms, read as rooms that are not entered; null for a saved
// index without a room.
struct StagedRooms {
    std::vector<CRoom*> rooms;
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;

    ~StagedRooms()
    {
        for (CRoom* room : rooms)
            if (room != nullptr) DiscardRoom(room);
    }
};

bool ReadRooms(BufferValueStream* stream, StagedRooms* staged)
{
    const int32_t count = stream->ReadS32();
    staged->lastInstanceId = static_cast<uint32_t>(stream->ReadS32());
    staged->lastTileId = static_cast<uint32_t>(stream->ReadS32());
    staged->rooms.assign(static_cast<size_t>(count), nullptr);
    for (int32_t index = 0; index < count && !stream->Failed(); ++index) {
        if (stream->ReadS32() == 0) continue;
        staged->rooms[static_cast<size_t>(index)] = new CRoom();
        Room_DeserializeState(staged->rooms[static_cast<size_t>(index)], stream, false);
    }
    return !stream->Failed();
}

// The staged rooms replace the live ones; the current one is entered as a
// kept room is: its instances join their objects, the id table, their
// layers and the collision index.
void EnterRooms(StagedRooms* staged, int32_t previousRoom, int32_t currentRoom)
{
    if (g_RunRoom != nullptr) Room_SetLive(previousRoom, nullptr);
    g_RunRoom = nullptr;
    InstanceIdMap_Purge();
    Instance_SetLastId(staged->lastInstanceId);
    g_GameHeader.lastTileId = staged->lastTileId;
    for (size_t index = 0; index < staged->rooms.size(); ++index) {
        CRoom* room = staged->rooms[index];
        staged->rooms[index] = nullptr;
        Room_SetLive(static_cast<int32_t>(index), room);
        // A kept room's instances stay on their layers while it waits, the
        // deactivated ones too: their elements stand at the end of each
        // layer's list, ready for an activation to re-file them.
        if (room != nullptr)
            for (RoomInstanceList* list : {&room->m_Active, &room->m_Deactive})
                for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext)
                    Layer_AddInstance(room, instance);
    }
    CRoom* current = Room_GetLive(currentRoom);
    g_RunRoom = current;
    if (current == nullptr) return;
    for (CInstance* instance = current->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
        if ((instance->m_Instflags & INSTANCE_INACTIVE_MASK) == 0 && instance->m_pObject != nullptr)
            Object_AddInstance(instance->m_pObject, instance);
        InstanceIdMap_Insert(instance);
    }
    // Deactivated instances keep their ids, so an activation by id finds them.
    for (CInstance* instance = current->m_Deactive.first; instance != nullptr; instance = instance->m_pNext)
        InstanceIdMap_Insert(instance);
    Room_SetupViewsForRoom();
    for (CInstance* instance = current->m_Active.first; instance != nullptr; instance = instance->m_pNext)
        CollisionTree_AddInstance(instance);
}

bool ApplyState(IBuffer* buffer)
{
    if (buffer->Position() != 0) buffer->Seek(0, 0);
    BufferValueStream stream(buffer);
    GlobalRecord record;
    if (!CheckState(&stream, &record)) return false;
    const int32_t recordEnd = [&] {
        buffer->Seek(0, 0);
        GlobalRecord again;
        ReadGlobalRecord(&stream, &again);
        return buffer->Position();
    }();
    // The rooms are read aside, and the keys after them checked (and taken),
    // before anything of the running game changes.
    Variable_SkipGlobals(&stream);
    SkipCameras(&stream);
    StagedRooms staged;
    if (!ReadRooms(&stream, &staged) || !IO_ReadVirtualKeys(buffer)) return false;
    buffer->Seek(0, recordEnd);
    const int32_t previousRoom = g_CurrentRoomIndex;
    ApplyGlobalRecord(record);
    Variable_LoadGlobals(&stream);
    g_CameraManager.DeserializeState(&stream);
    EnterRooms(&staged, previousRoom, record.room);
    return true;
}

}  // namespace

bool GameState_WriteState(IBuffer* buffer)
{
    BufferValueStream stream(buffer);
    WriteGlobalRecord(&stream);
    Variable_SaveGlobals(&stream);
    g_CameraManager.SerializeState(&stream);
    const int32_t rooms = Room_Count();
    stream.WriteS32(rooms);
    stream.WriteS32(static_cast<int32_t>(g_LastInstanceId));
    stream.WriteS32(static_cast<int32_t>(g_GameHeader.lastTileId));
    for (int32_t index = 0; index < rooms; ++index) {
        CRoom* room = Room_GetLive(index);
        stream.WriteS32(room != nullptr ? 1 : 0);
        if (room != nullptr && !Room_SerializeState(room, &stream)) return false;
    }
    IO_WriteVirtualKeys(buffer);
    if (stream.Failed()) return false;
    AddDebugEvent("Save game");
    return true;
}

bool GameState_SaveFile(const char* name)
{
    if (name == nullptr) return false;
    const int32_t index = Buffer_Create(kSaveBufferSize, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return false;
    const bool written = GameState_WriteState(buffer) &&
                         LoadSave_WriteSaveFile(name, buffer->Data(), static_cast<size_t>(buffer->Position()));
    Buffer_Free(index);
    return written;
}

bool GameState_SaveBuffer(int32_t index)
{
    IBuffer* buffer = Buffer_Get(index);
    return buffer != nullptr && GameState_WriteState(buffer);
}

void GameState_LoadFile(const char* name)
{
    if (name == nullptr) {
        g_DebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    int32_t size = 0;
    uint8_t* data = LoadSave_SaveFileExists(name) ? LoadSave_LoadSaveFile(name, &size) : nullptr;
    if (data == nullptr && LoadSave_BundleFileExists(name)) data = LoadSave_LoadBundleFile(name, &size);
    if (data == nullptr) {
        g_DebugConsole->Output("WARNING: Game load failed, %s not found\n", name);
        return;
    }
    if (s_ownedIndex >= 0) {
        g_DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        MM_Free(data);
        return;
    }
    const int32_t index = Buffer_Create(size > 0 ? size : 1, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", index);
        MM_Free(data);
        return;
    }
    buffer->WriteArray(BUFFER_U8, data, size);
    buffer->Seek(0, 0);
    MM_Free(data);
    s_pendingBuffer = index;
    s_ownedIndex = index;
    AddDebugEvent("Load game");
}

bool GameState_LoadBuffer(int32_t index)
{
    if (s_ownedIndex >= 0) {
        g_DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (Buffer_Get(index) == nullptr) {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", index);
        return false;
    }
    s_pendingBuffer = index;
    AddDebugEvent("Load game");
    return true;
}

bool GameState_ApplyPendingLoad()
{
    if (s_pendingBuffer < 0) return false;
    const int32_t index = s_pendingBuffer;
    s_pendingBuffer = -1;
    // The buffer game_load made goes also when the load raises a runtime
    // error, so that the next load is not taken for a queued one.
    struct OwnedBufferRelease {
        ~OwnedBufferRelease()
        {
            if (s_ownedIndex < 0) return;
            Buffer_Free(s_ownedIndex);
            s_ownedIndex = -1;
        }
    } release;
    // The game may have deleted its buffer since it queued the load.
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", index);
        return false;
    }
    return ApplyState(buffer);
}

void GameState_SetPendingFileName(const char* name) { s_pendingFileName = name != nullptr ? name : ""; }

void GameState_LoadPending()
{
    if (!s_pendingFileName.empty()) GameState_LoadFile(s_pendingFileName.c_str());
}

void GameState_Reset()
{
    if (s_ownedIndex >= 0) Buffer_Free(s_ownedIndex);
    s_ownedIndex = -1;
    s_pendingBuffer = -1;
    s_pendingFileName.clear();
}
