/*
 * Carries out the rollback script calls by recording settings in the shared g_RollbackGame state
 * and driving the session whose pointer that state holds. Setup comes first: several setup calls
 * pass through BeforeCreate, which refuses them once TakeGameCreated has run. F_RollbackCreateGame
 * then turns the stored settings into a session, replaces any earlier one and adds the players.
 * Input delay, extra latency and random input may also change later; they are stored and, when a
 * session exists, passed on to it. Reading input or player information needs the running flag,
 * which these functions only read.
 */
#include "runner/multiplayer/rollback_builtins.h"

#include <string>
#include <vector>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/random.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/draw_state.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/multiplayer/rollback_listener_runner.h"
#include "runner/multiplayer/rollback_prefs.h"
#include "runner/rollback/rollback_game.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"
#include "runner/script/argument_getters.h"

namespace {

RollbackGameState& Game() { return g_RollbackGame; }

// False (after the message) once a game was created or joined.
bool BeforeCreate(const char* name)
{
    if (!Game().gameCreated) return true;
    Error_Show("%s must be called before rollback_create_game and rollback_join_game.", name);
    return false;
}

void SetObjectResult(RValue& result, OVObjectBase* object)
{
    // Released before the new value goes in; the other way round would release the object just
    // stored.
    RValue_Release(&result);
    RValue_InitObject(&result, object);
}

void SetBoolResult(RValue& result, bool flag)
{
    RValue_Release(&result);
    RValue_InitBool(&result, flag);
}

bool IsStruct(int32_t argc, const RValue* args, int32_t index)
{
    // argc is tested first so that an omitted argument is not read past the end of the array.
    // Callers use args[index].obj without a test of their own, which is why a null object counts
    // as no struct.
    return argc > index && RValue_Kind(&args[index]) == VALUE_OBJECT && args[index].obj != nullptr;
}

// The player an input or info call names: its argument, else self's player_id.
int32_t NamedPlayer(CInstance* self, int32_t argc, RValue* args, const char* call)
{
    // An explicit argument wins even when the instance has a player_id of its own.
    if (argc > 0) return Arg_GetInt32(args, 0);
    RValue* id = self != nullptr ? OVObjectBase_FindMember(self, "player_id") : nullptr;
    // A missing, undefined or unset player_id is treated alike. Where the report returns, the
    // answer is player 0, which is also the local player F_RollbackCreateGame sets.
    if (id == nullptr || RValue_Kind(id) == VALUE_UNDEFINED || RValue_Kind(id) == VALUE_UNSET) {
        Error_Show("Could not find player_id on this instance, you need to pass it in to %s().", call);
        return 0;
    }
    // The member is handed over as an argument array of one, so it is converted just as a passed
    // argument would be.
    return Arg_GetInt32(id, 0);
}

void TakeGameCreated()
{
    // Creating and joining both come through here. F_RollbackLeaveGame itself reverses this flag
    // and the collision tree change below.
    g_RollbackGameRunning = true;
    CollisionTree_ExcludeManaged();
    Game().gameCreated = true;
    // From here on random_set_seed and randomise report an error, through ReportLockedSeed, before
    // they reseed.
    g_RandomSeedLocked = true;
}

void AddPlayers(RollbackSession* session, int32_t count, bool syncTest)
{
    RollbackGameState& game = Game();
    for (int32_t i = 0; i < count; ++i) {
        // Player 0 is the only one not marked as a guest: with a count of 3, Rollback_GetInfo
        // calls player 0 "User" and players 1 and 2 "Guest".
        Rollback_DefinePlayerRecord(i, i != 0);
        // The first field is 0 for player 0 and 1 for the others, and the second counts from 1: i
        // = 2 gives {1, 3}. The handle filled in below is not kept; preferences are addressed by
        // i.
        const RollbackPlayer player{i == 0 ? 0 : 1, i + 1};
        int32_t handle = 0;
        RollbackSession_AddPlayer(session, &player, &handle);
        if (game.defaultPrefs.set == 0) continue;
        // In a sync test each player gets the same default bytes, addressed by index. Otherwise
        // the loop runs once, for player 0, and the send names no player.
        const int32_t sent =
            syncTest ? RollbackSession_SendPlayerPrefsFor(session, game.defaultPrefs.bytes, game.defaultPrefs.size,
                                                          static_cast<uint32_t>(i))
                     : RollbackSession_SendPlayerPrefs(session, game.defaultPrefs.bytes, game.defaultPrefs.size);
        if (sent != 0) Error_Show("rollback_create_game failed to set the default player preferences.");
    }
}

// A new 64 by 64 sprite showing a filled circle in the drawing colour.
int32_t NewAvatarSprite()
{
    constexpr int32_t kSize = 64;
    const auto colour = static_cast<uint32_t>(GR_Draw_GetColour());  // 0xBBGGRR
    // Zero-filled, so that pixels the loop skips stay fully transparent.
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            // The half moves the measurement to the pixel's centre, which keeps the circle
            // symmetric: x = 0 gives -31.5 and x = 63 gives 31.5.
            const float dx = static_cast<float>(x) + 0.5f - 32.0f;
            const float dy = static_cast<float>(y) + 0.5f - 32.0f;
            // The corner (0, 0) has a squared distance of 1984.5, above 1024, and is skipped; (0,
            // 31) has 992.5 and is filled.
            if (dx * dx + dy * dy > 32.0f * 32.0f) continue;
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
            // The colour's low byte is red, so the bytes land in the order red, green, blue,
            // alpha: 0x0000FF becomes 255, 0, 0, 255.
            pixel[0] = static_cast<uint8_t>(colour);
            pixel[1] = static_cast<uint8_t>(colour >> 8);
            pixel[2] = static_cast<uint8_t>(colour >> 16);
            pixel[3] = 255;
        }
    }
    const int32_t index = Sprite_CreateEmpty();
    CSprite* sprite = Sprite_Get(index);
    // A caller gets -1 when there is no sprite behind the index, and Rollback_DefinePlayerRecord
    // stores that as it is.
    if (sprite == nullptr) return -1;
    SpriteLoadSettings settings;
    settings.preload = false;
    // The pixel buffer is freed when this function returns, so its pointer must not be needed
    // after the load.
    sprite->LoadFromDecodedImage(pixels.data(), kSize, kSize, settings);
    return index;
}

}  // namespace

void Rollback_DefinePlayerRecord(int32_t player, bool guest)
{
    // Indexing creates the record on first use; a later call for the same player overwrites the
    // fields set below.
    RollbackPlayerDefinition& record = Game().definitions[player];
    record.name = "player " + std::to_string(player);
    record.avatarUrl.clear();
    record.status = "JOINED";
    record.guest = guest;
    record.userId.clear();
    record.avatarSprite = NewAvatarSprite();
}

OVObjectBase* Rollback_GetInfo(int32_t player)
{
    // Made before the range check, so that a bad player number still yields a struct, one without
    // members.
    OVObjectBase* info = Rollback_NewStruct();
    const RollbackGameState& game = Game();
    // playerCount comes from F_RollbackCreateGame; with 4 players the valid numbers are 0 to 3.
    if (player < 0 || player >= game.playerCount) {
        Error_Show("Info player_id %d is out of range.", player);
        return info;
    }
    const auto found = game.definitions.find(player);
    // A player in range but without a record gets a default one. The copy also keeps the strings
    // alive while their c_str() pointers are in use.
    const RollbackPlayerDefinition record = found != game.definitions.end() ? found->second : RollbackPlayerDefinition{};
    OVObjectBase_SetMemberString(info, "player_name", record.name.c_str(), 0);
    OVObjectBase_SetMemberString(info, "player_avatar_url", record.avatarUrl.c_str(), 0);
    OVObjectBase_SetMemberReal(info, "player_avatar_sprite", record.avatarSprite, 0);
    OVObjectBase_SetMemberString(info, "player_type", record.guest ? "Guest" : "User", 0);
    OVObjectBase_SetMemberString(info, "player_user_id", record.userId.c_str(), 0);
    return info;
}

void F_RollbackUseManualStart(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    // The flag takes effect when F_RollbackCreateGame passes it to the session's start call, hence
    // the refusal afterwards.
    if (BeforeCreate("rollback_use_manual_start")) Game().manualStart = true;
}

void F_RollbackUseLateJoin(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    if (BeforeCreate("rollback_use_late_join")) Game().lateJoin = true;
}

void F_RollbackUsePlayerPrefs(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!BeforeCreate("rollback_use_player_prefs")) return;
    // Set apart from the encoding, so calling without an argument turns preferences on and leaves
    // the defaults as they were.
    Game().usePrefs = true;
    if (argc > 0) Rollback_EncodePrefs(&args[0], &Game().defaultPrefs);
}

void F_RollbackSetPlayerPrefs(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RollbackGameState& game = Game();
    // This only reports; where the report returns, the call goes on. The running check below does
    // stop it.
    if (!game.usePrefs) Error_Show("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
    if (game.running) {
        Error_Show("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    RollbackPrefs record;
    RValue undefined;
    RValue_InitUndefined(&undefined);
    // A missing argument is encoded as undefined. The encoding goes into a local record, so a
    // failure leaves the stored defaults untouched.
    if (!Rollback_EncodePrefs(argc > 0 ? &args[0] : &undefined, &record)) return;
    // A session that can take preferences now gets them directly, and the defaults do not change.
    // With no session, or a network one not yet connected, the record falls through and becomes
    // the default.
    if ((game.sessionType != ROLLBACK_SESSION_NETWORK || game.connected) && game.session != nullptr) {
        if (RollbackSession_SendPlayerPrefs(game.session, record.bytes, record.size) != 0)
            Error_Show("rollback_set_player_prefs failed to set the preferences.");
        return;
    }
    game.defaultPrefs = record;
}

void F_RollbackGetPlayerPrefs(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RollbackGameState& game = Game();
    if (!game.usePrefs) Error_Show("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
    const int32_t player = argc > 0 ? Arg_GetInt32(args, 0) : game.localPlayer;
    const RollbackPrefs* record = nullptr;
    // Before a network game connects, F_RollbackSetPlayerPrefs keeps the local player's values in
    // defaultPrefs, so they are answered from there. Other cases look in what was received.
    if (game.sessionType == ROLLBACK_SESSION_NETWORK && !game.connected && game.defaultPrefs.set != 0 &&
        player == game.localPlayer) {
        record = &game.defaultPrefs;
    } else {
        // A player with no entry, or with one whose set is 0, leaves record null, and the script
        // gets undefined.
        const auto found = game.prefsReceived.find(player);
        if (found != game.prefsReceived.end() && found->second.set != 0) record = &found->second;
    }
    RValue_Release(&result);
    if (record == nullptr) {
        RValue_InitUndefined(&result);
        return;
    }
    Rollback_DecodePrefs(record->bytes, record->size, &result);
}

void F_RollbackDefinePlayer(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RollbackGameState& game = Game();
    const int32_t object = Arg_GetInt32(args, 0);
    // Once a game exists, naming the same object again is accepted and may still change the layer;
    // a different object is refused.
    if (game.gameCreated && object != game.playerObject) {
        Error_Show("rollback_define_player must be called before rollback_create_game and rollback_join_game.");
        return;
    }
    // Anything but a string leaves the earlier layer in place.
    if (argc > 1 && RValue_Kind(&args[1]) == VALUE_STRING) game.playerLayer = RValue_GetStringOrEmpty(&args[1]);
    game.playerObject = object;
}

void F_RollbackDefineInput(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!BeforeCreate("rollback_define_input")) return;
    // An argument that is not a struct is ignored without a message.
    if (IsStruct(argc, args, 0)) RollbackInput_Define(args[0].obj);
}

void F_RollbackDefineMockInput(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!BeforeCreate("rollback_define_mock_input")) return;
    // The struct is the second argument, so this test also proves that args[0] is there. The
    // number is cut towards zero: 2.9 becomes 2.
    if (IsStruct(argc, args, 1)) RollbackInput_DefineMock(Real_TruncateToInt32(Arg_GetReal(args, 0)), args[1].obj);
}

void F_RollbackDefineInputFrameDelay(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Does not go through BeforeCreate, so the delay can change while a session exists. It is
    // stored in either case and passed on only if there is a session.
    Game().inputDelay = Arg_GetInt32(args, 0);
    if (Game().session != nullptr) RollbackSession_SetInputDelay(Game().session, Game().inputDelay);
}

void F_RollbackDefineExtraNetworkLatency(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Game().extraLatency = Arg_GetInt32(args, 0);
    if (Game().session != nullptr) RollbackSession_SetExtraLatency(Game().session, Game().extraLatency);
}

void F_RollbackCreateGame(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RollbackGameState& game = Game();
    // Done before the arguments are checked, so a call that stops below, say with a count of 5,
    // still closes the setup calls.
    TakeGameCreated();
    // Only a warning; creation continues. Instance_IsInstance is asked first because m_Instflags
    // is read only from a real instance.
    if (Instance_IsInstance(self) && (self->m_Instflags & INSTANCE_MANAGED) == 0)
        g_DebugConsole->Output("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    // A launch value replaces the configured host only when it is not empty.
    const std::string host = Rollback_GetLaunchValue("api_env");
    if (!host.empty()) game.apiHost = host;
    const int32_t count = Arg_GetInt32(args, 0);
    if (count < 1 || count > 4) {
        Error_Show("rollback_create_game, number of players set to %d but must be in the range 1 to 4.", count);
        return;
    }
    game.playerCount = count;
    // Without a second argument the game is a sync test. With one, true gives a sync test for any
    // count, while false gives single player for a count of 1 and a network game for 2 to 4.
    if (argc >= 2)
        game.sessionType = Arg_GetBool(args, 1) ? ROLLBACK_SESSION_SYNC_TEST
                           : count == 1          ? ROLLBACK_SESSION_SINGLE
                                                 : ROLLBACK_SESSION_NETWORK;
    else
        game.sessionType = ROLLBACK_SESSION_SYNC_TEST;
    // The value is discarded; the read is there only for what the getter does with a wrong
    // argument.
    if (argc >= 3) Arg_GetString(args, 2);
    // Comes before the session starts because a sync test is given the input size from
    // RollbackInput_GetSize.
    RollbackInput_SetDefault();
    if (game.sessionType == ROLLBACK_SESSION_NETWORK) {
        Error_Show("Multiplayer rollback is only supported in the rendlgx target.");
        return;
    }
    const bool syncTest = game.sessionType == ROLLBACK_SESSION_SYNC_TEST;
    g_DebugConsole->Output(syncTest ? "Starting in local synctest mode, all events will fire twice.\n"
                                    : "Starting in single player mode.\n");
    if (game.displayEvents) Rollback_EventHook();
    auto* session = new RollbackSession;
    RollbackSession_Init(session);
    // The game state holds a plain pointer, so a former session is closed and deleted here before
    // the pointer is replaced.
    if (game.session != nullptr) {
        RollbackSession_Close(game.session);
        delete game.session;
    }
    // Assigned before the start calls, so that anything they reach through g_RollbackGame finds
    // the new session and not the deleted one.
    game.session = session;
    if (syncTest) {
        RollbackSession_StartSyncTest(session, Rollback_GetListener(), "quillwork", count, RollbackInput_GetSize(),
                                      game.manualStart, game.usePrefs);
        // Applies a choice that F_RollbackUseRandomInput may have stored while there was no
        // session to receive it.
        RollbackSession_SetRandomRemoteInput(session, game.randomRemoteInput);
    } else {
        RollbackSession_StartSinglePlayer(session, Rollback_GetListener(), game.manualStart, game.usePrefs);
    }
    // An optional hook: null means nobody has asked to take over the frames.
    if (g_RollbackTakeFrames != nullptr) g_RollbackTakeFrames(syncTest);
    game.localPlayer = 0;
    AddPlayers(session, syncTest ? count : 1, syncTest);
}

void F_RollbackJoinGame(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The script is told false, yet TakeGameCreated still runs, so setup calls that follow are
    // refused just as after a successful creation.
    SetBoolResult(result, false);
    TakeGameCreated();
    g_DebugConsole->Output("Warning: You can only join multiplayer games in the rendlgx target.\n");
}

void F_RollbackStartGame(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    // A request without a session, or once the game is running, does nothing.
    if (Game().session != nullptr && !Game().running) RollbackSession_RequestStart(Game().session);
}

void F_RollbackLeaveGame(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    // The flag and the collision tree change at once, whereas leaving is only requested; the
    // session is not closed or deleted here.
    g_RollbackGameRunning = false;
    CollisionTree_IncludeManaged();
    Rollback_RequestLeave();
}

void F_RollbackGetInput(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Game().running) {
        Error_Show("Do not read player input before the game has started. Call to rollback_get_input().");
        return;
    }
    const int32_t player = NamedPlayer(self, argc, args, "rollback_get_input");
    // Set to undefined beforehand, so that is the answer if RollbackInput_GetPlayerInput stores
    // nothing.
    RValue_Release(&result);
    RValue_InitUndefined(&result);
    RollbackInput_GetPlayerInput(&result, player, Game().sessionType == ROLLBACK_SESSION_SYNC_TEST);
}

void F_RollbackGetInfo(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!Game().running) {
        Error_Show("Do not read player info before the game has started. Call to rollback_get_info().");
        return;
    }
    const int32_t player = NamedPlayer(self, argc, args, "rollback_get_info");
    // A player out of range gives an empty struct after the report, not undefined.
    SetObjectResult(result, Rollback_GetInfo(player));
}

void F_RollbackUseRandomInput(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Game().randomRemoteInput = Arg_GetBool(args, 0);
    if (Game().session != nullptr) RollbackSession_SetRandomRemoteInput(Game().session, Game().randomRemoteInput);
}

void F_RollbackDisplayEvents(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // No argument means true. F_RollbackCreateGame reads the flag when deciding whether to call
    // Rollback_EventHook, so it should be set before creation.
    Game().displayEvents = argc > 0 ? Arg_GetBool(args, 0) : true;
}

void F_RollbackSyncOnFrame(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RollbackSession* session = Game().session;
    // True only when there is a session and it answers 0; the null test must stay first because
    // the session is passed straight on.
    SetBoolResult(result, session != nullptr && RollbackSession_MarkSyncFrame(session, 0) == 0);
}

void F_RollbackChat(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Only a network game has to be connected; the other session types go past this check.
    if (Game().sessionType == ROLLBACK_SESSION_NETWORK && !Game().connected) {
        Error_Show("Could not call rollback_chat before fully connected to the game. Try waiting for the "
                   "rollback_game_info event.");
        return;
    }
    // Both values are discarded after reading; the result is left as the caller set it.
    if (argc > 0) Arg_GetString(args, 0);
    if (argc > 1) Arg_GetInt32(args, 1);
}
