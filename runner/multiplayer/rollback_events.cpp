// The back ends' events turned into console lines, game-state changes and
// the rollback event of game code.
#include <cstdint>
#include <cstring>
#include <string>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/random.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/instance_world.h"
#include "runner/multiplayer/rollback_listener_runner.h"
#include "runner/multiplayer/rollback_prefs.h"
#include "runner/rollback/rollback_game.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/layer.h"
#include "runner/room/room.h"

namespace {

// Copies the first four bytes of data with memcpy, because a byte array need not be aligned for an
// integer. Other codes keep text or preferences in the same bytes, so the result means something
// only for codes 1001 and 1009.
int32_t ThirdInteger(const RollbackEvent* event)
{
    int32_t value = 0;
    std::memcpy(&value, event->data, sizeof value);
    return value;
}

// The text after the two integers, cut at the record's end.
std::string EventText(const RollbackEvent* event)
{
    // The search is bounded by the size of data, so text that fills the array without a zero byte
    // is returned whole and nothing beyond it is read.
    const void* end = std::memchr(event->data, 0, sizeof event->data);
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - event->data)
                                         : sizeof event->data;
    return std::string(reinterpret_cast<const char*>(event->data), length);
}

// Raises the same two flags as Rollback_RequestLeave and tears nothing down itself; the event
// being handled still goes on to game code.
void Leave()
{
    g_RollbackGame.resetRequested = true;
    g_RollbackGame.running = false;
}

// Starts play on code 1003. A late joiner returns once its frame number is set; only a game played
// from its beginning reseeds the generator and rewinds the animations.
void Running()
{
    RollbackGameState& game = g_RollbackGame;
    g_DebugConsole->Output("Game is running! You are player %u.\n", static_cast<uint32_t>(game.localPlayer));
    if (!game.lateJoin) {
        // -1 stands for a player who has no object yet; Rollback_CreatePlayerObject replaces it
        // with an instance id. A sync test enters all its players: a playerCount of 3 adds 0, 1
        // and 2.
        game.players[game.localPlayer] = -1;
        if (game.sessionType == ROLLBACK_SESSION_SYNC_TEST)
            for (int32_t i = 0; i < game.playerCount; ++i) game.players[i] = -1;
    }
    // These two session types take the count already in the game state, while ServerSaysPlayer
    // takes it from its event. The length of the input block in a saved state depends on it.
    if (game.sessionType == ROLLBACK_SESSION_SINGLE || game.sessionType == ROLLBACK_SESSION_SYNC_TEST)
        RollbackInput_SetPlayerCount(game.playerCount);
    game.running = true;
    Run_SetCurrentFrame(game.currentFrame);
    if (game.lateJoin) return;
    // ServerSaysPlayer seeds with this field too. Seeding again drops any numbers drawn in
    // between, so play begins at the start of the sequence.
    Random_Seed(static_cast<uint32_t>(game.randomSeed));
    if (g_RunWorld == nullptr) return;
    // Managed instances may have animated before the start; going back to image 0 removes that
    // difference from the first saved state.
    for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext)
        if ((instance->m_Instflags & INSTANCE_MANAGED) != 0 && (instance->m_Instflags & INSTANCE_DEAD_MASK) == 0)
            instance->i_imageindex = 0.0f;
}

// Takes the place the server gave this player: a is the player, b the count and the third integer
// the frame to join at. A frame of 240 sets currentFrame to 240 and lateJoin to true; -1 sets
// currentFrame to 0 and leaves lateJoin alone. Running later depends on both fields.
void ServerSaysPlayer(const RollbackEvent* event)
{
    RollbackGameState& game = g_RollbackGame;
    g_DebugConsole->Output("Server says you are player %d of total %d players.\n", event->a, event->b);
    Random_Seed(static_cast<uint32_t>(game.randomSeed));
    const int32_t frame = ThirdInteger(event);
    game.currentFrame = frame >= 0 ? frame : 0;
    if (frame >= 0) game.lateJoin = true;
    game.localPlayer = event->a;
    game.playerCount = event->b;
    game.connected = true;
    RollbackSession_SetInputDelay(game.session, game.inputDelay);
    RollbackSession_SetExtraLatency(game.session, game.extraLatency);
    if (game.usePrefs && game.defaultPrefs.set != 0)
        RollbackSession_SendPlayerPrefs(game.session, game.defaultPrefs.bytes, game.defaultPrefs.size);
    RollbackInput_SetPlayerCount(game.playerCount);
}

}  // namespace

// Updates the game state for one event, fills param with what game code may read, and then runs
// the rollback event with the code as its id. Codes 1003 and 1005 and unknown ones return early,
// so game code hears nothing of them. The result is true in every case.
bool Rollback_OnEvent(RollbackEvent* event)
{
    RollbackGameState& game = g_RollbackGame;
    OVObjectBase* param = Rollback_NewStruct();
    const int32_t a = event->a;
    const int32_t b = event->b;
    switch (event->code) {
    case 1000:
        g_DebugConsole->Output("Connected to player %d.\n", a);
        OVObjectBase_SetMemberReal(param, "player_id", a, 0);
        game.players[a] = -1;
        break;
    case 1001: {
        // The progress line is printed for the first step only, in whole percent: a total of 5
        // gives 20, a total of 3 gives 33. Game code still receives each count.
        const int32_t total = ThirdInteger(event);
        // A total of 0 shows no progress rather than dividing by it.
        if (b == 1) g_DebugConsole->Output("Synchronizing with player %d, progress: %d%%\n", a, total != 0 ? 100 / total : 0);
        OVObjectBase_SetMemberReal(param, "player_id", a, 0);
        OVObjectBase_SetMemberReal(param, "count", b, 0);
        OVObjectBase_SetMemberReal(param, "total", total, 0);
        break;
    }
    case 1002:
        g_DebugConsole->Output("Synchronized with player %d.\n", a);
        OVObjectBase_SetMemberReal(param, "player_id", a, 0);
        break;
    case 1003: Running(); return true;
    case 1004: {
        g_DebugConsole->Output("Disconnected from player %u.\n", static_cast<uint32_t>(a));
        OVObjectBase_SetMemberReal(param, "player_id", a, 0);
        const auto found = game.players.find(a);
        // The player may have no entry, an entry of -1, or an id whose instance is already gone;
        // only a living instance is destroyed. The definition stays, so the status below can still
        // be stored.
        if (found != game.players.end()) {
            CInstance* object = found->second >= 0 ? Instance_FindById(found->second) : nullptr;
            if (object != nullptr) Instance_Destroy(object, object, found->second, true, false);
            game.players.erase(found);
        }
        Rollback_SetPlayerStatus(a, "DISCONNECTED");
        break;
    }
    case 1005: {
        const double fps = GameClock_GetFPS(&g_GameClock);
        // Here a is a number of frames, turned into microseconds: 3 frames at 60 fps are 50000.
        // Multiplying as a double avoids integer overflow from 2148 frames on, and a rate that is
        // not positive counts as 60.
        game.waitUntil = Timing_GetTimeUS() + Real_TruncateToInt64(a * 1000000.0 / (fps > 0 ? fps : 60.0));
        return true;
    }
    case 1006:
        g_DebugConsole->Output("Connection to player %u interrupted, timeout: %d\n", static_cast<uint32_t>(a), b);
        OVObjectBase_SetMemberReal(param, "player_id", a, 0);
        OVObjectBase_SetMemberReal(param, "timeout", b, 0);
        Rollback_SetPlayerStatus(a, "INTERRUPTED");
        break;
    case 1007:
        g_DebugConsole->Output("Connection to player %u resumed.\n", static_cast<uint32_t>(a));
        OVObjectBase_SetMemberReal(param, "player_id", a, 0);
        Rollback_SetPlayerStatus(a, "RESUMED");
        break;
    case 1008:
        g_DebugConsole->Output("Game is full!\n");
        Leave();
        break;
    case 1009:
        ServerSaysPlayer(event);
        OVObjectBase_SetMemberReal(param, "player_id", a, 0);
        OVObjectBase_SetMemberReal(param, "num_players", b, 0);
        break;
    case 1010:
        g_DebugConsole->Output("Client version unsupported\n");
        Leave();
        break;
    case 1011:
        g_DebugConsole->Output("Unsupported protocol version. Error: %s\n", EventText(event).c_str());
        Rollback_EventHook();
        Leave();
        break;
    case 1012:
        g_DebugConsole->Output("The game has ended. Error: %s\n", EventText(event).c_str());
        Rollback_EventHook();
        // Of the codes that leave the game, this is the one that also clears the global running
        // flag and calls CollisionTree_IncludeManaged.
        g_RollbackGameRunning = false;
        CollisionTree_IncludeManaged();
        Leave();
        break;
    case 1013: {
        const std::string text = EventText(event);
        // A receiver of -1 means everyone, and game code gets that -1 unchanged in "to".
        if (b == -1)
            g_DebugConsole->Output("Received chat message from player %d to everyone: \"%s\".\n", a, text.c_str());
        else
            g_DebugConsole->Output("Received chat message from player %d to %d: \"%s\".\n", a, b, text.c_str());
        OVObjectBase_SetMemberString(param, "message", text.c_str(), 0);
        OVObjectBase_SetMemberReal(param, "from", a, 0);
        OVObjectBase_SetMemberReal(param, "to", b, 0);
        if (game.displayEvents) Rollback_EventHook();
        break;
    }
    case 1014: {
        g_DebugConsole->Output("Preferences set for player %d.\n", a);
        RollbackPrefs& record = game.prefsReceived[a];
        // The byte count comes with the event, so it is bounded before the copy. Anything outside
        // 1 to ROLLBACK_PREFS_BYTES becomes 0, which leaves an empty record that is still marked
        // as set.
        const uint32_t size = b > 0 && b <= ROLLBACK_PREFS_BYTES ? static_cast<uint32_t>(b) : 0;
        // Clearing first keeps the tail of longer, earlier preferences from surviving behind
        // shorter ones.
        record = RollbackPrefs{};
        std::memcpy(record.bytes, event->data, size);
        record.size = size;
        record.set = 1;
        RValue prefs;
        Rollback_DecodePrefs(record.bytes, record.size, &prefs);
        OVObjectBase_SetMemberValue(param, "preferences", &prefs, 0);
        RValue_Release(&prefs);
        OVObjectBase_SetMemberReal(param, "player_id", a, 0);
        break;
    }
    case 1015:
        g_DebugConsole->Output("Latency too high, not allowed to join game.\n");
        Leave();
        break;
    case 1016: {
        g_DebugConsole->Output("Player %d joined the game.\n", a);
        // An unnamed layer falls back to "Instances", as in PlayerLayer. If no layer is found the
        // error is shown, no object is made, and the event still runs.
        const std::string& name = game.playerLayer;
        CLayer* layer =
            g_RunRoom != nullptr ? Room_GetLayerByName(g_RunRoom, name.empty() ? "Instances" : name.c_str()) : nullptr;
        if (layer != nullptr)
            Rollback_CreatePlayerObject(layer, a);
        else
            Error_Show("Could not get the layer to create players. You should pass layer name to the "
                       "rollback_define_player function or create Instances layer.");
        break;
    }
    default: return true;
    }
    // Runs last, so handlers see the players, statuses and preferences as this event left them.
    Rollback_RunEvent(ROLLBACK_EVENT, event->code, param);
    return true;
}
