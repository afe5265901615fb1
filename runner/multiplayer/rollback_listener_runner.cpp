/*
 * Answers the rollback session's callbacks for the runner and gives the event code its helpers for
 * structs, statuses and player objects. States are made, loaded and compared by other functions;
 * the listener copies their results into blocks the session can own and give back through
 * FreeBuffer. Events go from OnEvent to Rollback_OnEvent, which builds a struct with
 * Rollback_NewStruct and hands it to game code through Rollback_RunEvent. Both sides share
 * g_RollbackGame, whose players map leads from a player number to an instance id, or to -1 before
 * the object exists.
 */
#include "runner/multiplayer/rollback_listener_runner.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/buffers/buffer.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/random.h"
#include "runner/core/timing.h"
#include "runner/core/variable_names.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/multiplayer/rollback_diff.h"
#include "runner/multiplayer/rollback_game_state.h"
#include "runner/multiplayer/rollback_prefs.h"
#include "runner/multiplayer/rollback_serialise.h"
#include "runner/rollback/rollback_game.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"

// While this is null AdvanceFrame reports false, so it must be installed before the session can
// simulate a frame.
bool (*g_RollbackSimulateFrame)() = nullptr;
void (*g_RollbackTakeFrames)(bool rollbackActive) = nullptr;

namespace {

// Makes a block the receiver must free. Empty data still gets one zeroed byte, so the receiver has
// a real block to hold, and memcpy is skipped because an empty vector may have a null data
// pointer.
uint8_t* CopyBlock(const uint8_t* bytes, size_t size)
{
    auto* block = static_cast<uint8_t*>(MM_AllocClear(size > 0 ? size : 1));
    if (size > 0) std::memcpy(block, bytes, size);
    return block;
}

// Compresses (or decompresses) through a buffer holding a copy of the data.
bool Transform(const uint8_t* data, int32_t length, uint8_t** out, int32_t* outLength, bool compress)
{
    // Refuses empty input before a buffer is made. On any false return, out and outLength stay
    // untouched.
    if (length <= 0) return false;
    IBuffer buffer(length, BUFFER_FIXED, 1);
    buffer.WriteBytes(data, 1, length);
    int32_t size = 0;
    uint8_t* result = compress ? buffer.Compress(0, length, &size) : buffer.Decompress(&size);
    if (result == nullptr || size <= 0) {
        MM_Free(result);
        return false;
    }
    *out = CopyBlock(result, static_cast<size_t>(size));
    *outLength = size;
    // The caller received its own copy above, so the buffer's result ends here.
    MM_Free(result);
    return true;
}

// Keeps no data of its own: whatever the callbacks need is in their arguments or in
// g_RollbackGame. That is why one shared instance serves every caller of Rollback_GetListener.
class QWSessionListener final : public SessionListener {
public:
    // Hands over two separate blocks, the state and the id list. instanceBytes is the size of the
    // id list in bytes, not of the instance section: a count word and 3 ids make 16.
    bool SaveState(uint8_t** state, int32_t* length, uint32_t** instances, int32_t* instanceBytes) override
    {
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> ids;
        int32_t sectionBytes = 0;
        int32_t count = 0;
        if (!RollbackGame_SaveState(&bytes, &ids, &sectionBytes, &count)) return false;
        // The section size and instance count are only figures for the session's info, so a save
        // without a session simply skips them.
        if (g_RollbackGame.session != nullptr) {
            g_RollbackGame.session->info.words[ROLLBACK_INFO_STATE_BYTES] = sectionBytes;
            g_RollbackGame.session->info.words[ROLLBACK_INFO_INSTANCES] = count;
        }
        *state = CopyBlock(bytes.data(), bytes.size());
        *length = static_cast<int32_t>(bytes.size());
        *instances = reinterpret_cast<uint32_t*>(
            CopyBlock(reinterpret_cast<const uint8_t*>(ids.data()), ids.size() * sizeof(uint32_t)));
        *instanceBytes = static_cast<int32_t>(ids.size() * sizeof(uint32_t));
        return true;
    }
    bool CompressState(const uint8_t* data, int32_t length, uint8_t** out, int32_t* outLength) override
    {
        return Transform(data, length, out, outLength, true);
    }
    bool LoadState(const uint8_t* state, int32_t length, const uint32_t* instances, int32_t instanceBytes) override
    {
        // Turns the list's bytes back into words, 16 into 4. A negative length becomes 0 first,
        // since casting it to size_t would give a huge one.
        return RollbackGame_LoadState(state, static_cast<size_t>(length > 0 ? length : 0), instances,
                                      instanceBytes / 4);
    }
    bool DecompressState(const uint8_t* data, int32_t length, uint8_t** out, int32_t* outLength) override
    {
        return Transform(data, length, out, outLength, false);
    }
    bool LogState(const char*, const uint8_t* state, int32_t length) override
    {
        g_DebugConsole->Output("--------------------------\n");
        Rollback_PrintStateSummary(state, static_cast<size_t>(length > 0 ? length : 0));
        g_DebugConsole->Output("\n");
        for (int32_t i = 0; i < length; ++i) {
            g_DebugConsole->Output("%02x ", state[i]);
            // Ends a row after each 32 bytes; the first break follows index 31.
            if ((i + 1) % 32 == 0) g_DebugConsole->Output("\n");
        }
        g_DebugConsole->Output("\n--------------------------\n");
        return false;
    }
    bool CompareStates(const uint8_t* stateA, int32_t lengthA, const uint8_t* stateB, int32_t lengthB) override
    {
        // Each comparison needs a fresh context. Addresses remembered from an earlier one could be
        // reused by new objects, which would then be skipped as already seen.
        RollbackDiffContext context;
        RollbackDiff_Report(&context, stateA, lengthA, stateB, lengthB);
        return true;
    }
    void* AllocBuffer(int32_t size) override { return MM_AllocClear(size > 0 ? size : 1); }
    void FreeBuffer(void* block) override { MM_Free(block); }
    bool AdvanceFrame() override { return g_RollbackSimulateFrame != nullptr && g_RollbackSimulateFrame(); }
    bool OnEvent(RollbackEvent* event) override { return Rollback_OnEvent(event); }
    // Once the game runs, the answer stays true. Before that, each entry in players needs a
    // definition and an avatar sprite that is not 1 by 1; a sprite of 1 by 64 passes. With no
    // players at all the answer is true.
    bool PlayersReady() override
    {
        if (g_RollbackGame.running) return true;
        for (const auto& [player, id] : g_RollbackGame.players) {
            const auto found = g_RollbackGame.definitions.find(player);
            if (found == g_RollbackGame.definitions.end()) return false;
            const CSprite* sprite = Sprite_Get(found->second.avatarSprite);
            if (sprite == nullptr || (sprite->width == 1 && sprite->height == 1)) return false;
        }
        return true;
    }
};

// Null means there is no running room or no layer of that name; the caller reports it.
CLayer* PlayerLayer()
{
    if (g_RunRoom == nullptr) return nullptr;
    const std::string& name = g_RollbackGame.playerLayer;
    return Room_GetLayerByName(g_RunRoom, name.empty() ? "Instances" : name.c_str());
}

void ReportMissingLayer()
{
    Error_Show("Could not get the layer to create players. You should pass layer name to the rollback_define_player "
               "function or create Instances layer.");
}

void SetText(OVObjectBase* object, const char* name, const std::string& text)
{
    OVObjectBase_SetMemberString(object, name, text.c_str(), 0);
}

// The player variables of a player object.
void SetPlayerVariables(CInstance* instance, int32_t player)
{
    const RollbackGameState& game = g_RollbackGame;
    const auto found = game.definitions.find(player);
    const RollbackPlayerDefinition* definition = found != game.definitions.end() ? &found->second : nullptr;
    // A missing definition is tolerated in a game for one and in a sync test, where player 1 is
    // called "local player 1". Otherwise the error is shown and player_name is not set, while the
    // variables below still get their fallback values.
    if (definition != nullptr)
        SetText(instance, "player_name", definition->name);
    else if (game.playerCount == 1 || game.sessionType == ROLLBACK_SESSION_SYNC_TEST)
        SetText(instance, "player_name", "local player " + std::to_string(player));
    else
        Error_Show("Failed to get user info for player_id %d.", player);
    OVObjectBase_SetMemberReal(instance, "player_id", player, 0);
    OVObjectBase_SetMemberBool(instance, "player_local", player == game.localPlayer, 0);
    SetText(instance, "player_avatar_url", definition != nullptr ? definition->avatarUrl : "");
    OVObjectBase_SetMemberReal(instance, "player_avatar_sprite", definition != nullptr ? definition->avatarSprite : -1,
                               0);
    SetText(instance, "player_type", definition != nullptr && definition->guest ? "Guest" : "User");
    SetText(instance, "player_user_id", definition != nullptr ? definition->userId : "");
    // Starts as undefined, so a player whose preferences have not arrived still has the variable,
    // with that value.
    RValue prefs;
    RValue_InitUndefined(&prefs);
    const auto received = game.prefsReceived.find(player);
    if (received != game.prefsReceived.end() && received->second.set != 0)
        Rollback_DecodePrefs(received->second.bytes, received->second.size, &prefs);
    OVObjectBase_SetMemberValue(instance, "player_prefs", &prefs, 0);
    RValue_Release(&prefs);
}

// Marks what the walk has been through; warns about references to instances outside the set.
struct ReferenceWalk {
    // Borrowed from the caller, so the set must outlive the walk.
    const std::unordered_set<int32_t>& live;
    std::unordered_set<const void*> visited;
    // The instance the walk began with, kept so that a reference back to it does not start it
    // over.
    const OVObjectBase* walked;

    // Follows arrays and structs down to instance references. Array elements keep the id of the
    // variable holding the array, so a warning names that variable; inside a struct the ids are
    // those of its own members.
    void Value(const RValue* value, int32_t id)
    {
        switch (RValue_Kind(value)) {
        case VALUE_ARRAY: {
            const RefArray* array = value->arr;
            // Marking the array before entering it ends cycles and reports shared data once.
            if (array == nullptr || !visited.insert(array).second) return;
            for (int32_t i = 0; i < array->m_length; ++i) Value(&array->m_pItems[i], id);
            return;
        }
        case VALUE_OBJECT: {
            const OVObjectBase* object = value->obj;
            // Other instances are not entered: their variables belong to their own walk.
            if (object == nullptr || object->m_objectKind == OBJECT_KIND_INSTANCE || object == walked ||
                !visited.insert(object).second)
                return;
            Variables(object);
            return;
        }
        case VALUE_REF:
            // Only warns and changes nothing. An id missing from live may belong to an instance
            // that exists but is not managed.
            if (RValue_RefType(value) == REFTYPE_INSTANCE && !live.contains(RValue_RefIndex(value)))
                g_DebugConsole->Output(
                    "Warning! Object referenced in variable '%s' does not exist in the current room. Likely caused by "
                    "creating the object in a different room. This reference will be replaced with 'undefined' in "
                    "Rollback state.\n",
                    Variable_NameById(nullptr, id));
            return;
        default: return;
        }
    }
    // Calls Value, which calls back here for structs, so the recursion is as deep as the data is
    // nested.
    void Variables(const OVObjectBase* object)
    {
        std::vector<RollbackVariable> variables;
        RollbackState_SortedVariables(object, &variables);
        for (const RollbackVariable& variable : variables) Value(variable.value, variable.id);
    }
};

}  // namespace

SessionListener* Rollback_GetListener()
{
    static QWSessionListener listener;
    return &listener;
}

OVObjectBase* Rollback_NewStruct()
{
    RValue value;
    RValue_SetNewStruct(&value);
    Struct_InitObject(&value);
    return value.obj;
}

// The id and the parameter are stored before the event is performed, because its handlers read
// them from there. A null param reaches them as undefined.
void Rollback_RunEvent(int32_t subtype, int32_t id, OVObjectBase* param)
{
    g_RollbackGame.eventId = id;
    RValue value;
    if (param != nullptr)
        RValue_InitObject(&value, param);
    else
        RValue_InitUndefined(&value);
    RollbackGame_SetEventParam(&value);
    PerformEventAll(EVENT_OTHER, subtype);
}

void Rollback_EventHook() {}

void Rollback_RequestLeave()
{
    g_RollbackGame.resetRequested = true;
    g_RollbackGame.running = false;
}

void Rollback_SetPlayerStatus(int32_t player, const char* text)
{
    // Looks the player up without operator[], which would add an empty definition and make an
    // unknown player seem defined to PlayersReady and SetPlayerVariables.
    const auto found = g_RollbackGame.definitions.find(player);
    if (found != g_RollbackGame.definitions.end()) found->second.status = text;
}

// Makes one player's object at 0, 0 on the layer and records it. Without a usable object the
// players entry stays as it was.
void Rollback_CreatePlayerObject(CLayer* layer, int32_t player)
{
    g_DebugConsole->Output("Creating player object for player %d.\n", player);
    const int32_t object = g_RollbackGame.playerObject;
    // A negative object means the game creates its player objects itself, so this is a reminder
    // and not an error.
    if (object < 0) {
        g_DebugConsole->Output(
            "If player objects are created manually, make sure they are managed or multiplayer may not work "
            "correctly.\n");
        return;
    }
    if (!Object_Exists(object)) {
        g_DebugConsole->Output("Could not find the provided player object: %d.\n", object);
        return;
    }
    CInstance* instance = g_RunRoom != nullptr ? g_RunRoom->CreateInstanceOnLayer(0, 0, layer, object) : nullptr;
    if (instance == nullptr) return;
    if ((instance->m_Instflags & INSTANCE_MANAGED) == 0)
        Error_Show("Player objects must be managed when running multiplayer games.");
    // Recorded before the events below, so their code already finds the player's instance in the
    // map. The disconnect event later destroys the instance by this id.
    g_RollbackGame.players[player] = instance->i_id;
    // The variables must be in place before pre-create and create run, or code there could not
    // read player_id and the others.
    SetPlayerVariables(instance, player);
    Instance_PerformEvent(instance, instance, EVENT_PRE_CREATE, 0);
    Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
    instance->m_Instflags |= INSTANCE_CREATED;
}

void Rollback_CreatePlayerObjects()
{
    g_DebugConsole->Output("Creating %d player objects in room.\n", static_cast<int32_t>(g_RollbackGame.players.size()));
    CLayer* layer = PlayerLayer();
    if (layer == nullptr) {
        ReportMissingLayer();
        return;
    }
    // The numbers are copied first because creating an object writes to players and runs game
    // code, either of which could disturb a loop over the map itself.
    std::vector<int32_t> players;
    for (const auto& [player, id] : g_RollbackGame.players) players.push_back(player);
    for (const int32_t player : players) Rollback_CreatePlayerObject(layer, player);
}

// Warns about references in persistent managed instances to instances outside the managed set. All
// ids are collected before the first walk, so a reference to an instance later in the list is not
// reported.
void Rollback_CheckPersistentReferences()
{
    std::vector<CInstance*> live;
    RollbackState_CollectManaged(&live);
    std::unordered_set<int32_t> ids;
    for (const CInstance* instance : live) ids.insert(instance->i_id);
    for (const CInstance* instance : live) {
        if ((instance->m_Instflags & INSTANCE_PERSISTENT) == 0) continue;
        // Each instance gets a new visited set, so a struct shared by two persistent instances is
        // examined for both.
        ReferenceWalk walk{ids, {}, instance};
        walk.Variables(instance);
    }
}
