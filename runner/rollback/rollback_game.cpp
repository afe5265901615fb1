/*
 * Holds the one global record of the rollback game and returns it to known values at two depths.
 * Ending a session frees it and clears what belonged to it; the full clear does that first and
 * then restores the settings that outlive a session. A separate helper reads launch values from
 * the command line.
 */
#include "runner/rollback/rollback_game.h"

#include <cstring>

#include "runner/core/command_line.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/rollback/rollback_backends.h"
#include "runner/rollback/rollback_session.h"

// The event parameter is made undefined up front, because RollbackGame_SetEventParam releases the
// held value each time it runs.
RollbackGameState g_RollbackGame = [] {
    RollbackGameState state;
    RValue_InitUndefined(&state.eventParam);
    return state;
}();

void RollbackGame_SetEventParam(const RValue* param)
{
    RValue& held = g_RollbackGame.eventParam;
    // The old object is unrooted while its pointer is still held. The release comes before the
    // copy, so param must not point at the held value itself.
    if (RValue_Kind(&held) == VALUE_OBJECT && held.obj != nullptr) GC_RemoveRoot(held.obj);
    RValue_Release(&held);
    if (param == nullptr) {
        RValue_InitUndefined(&held);
        return;
    }
    RValue_CopyConstruct(&held, param);
    if (RValue_Kind(&held) == VALUE_OBJECT && held.obj != nullptr) GC_AddRoot(held.obj);
}

void RollbackGame_ResetSession()
{
    RollbackGameState& game = g_RollbackGame;
    if (game.session != nullptr) {
        // Close deletes the back end but not the session record, which is deleted separately.
        RollbackSession_Close(game.session);
        delete game.session;
        game.session = nullptr;
    }
    game.playersPending = true;
    game.firstStartSent = game.gameCreated = game.resetRequested = game.connected = game.running = game.lateJoin =
        false;
    game.playerCount = 0;
    game.players.clear();
    game.definitions.clear();
    game.prefsReceived.clear();
    game.localPlayer = -1;
    game.randomSeed = 0;
    game.sessionType = ROLLBACK_SESSION_NONE;
    game.currentFrame = 0;
    game.eventId = 0;
    RollbackGame_SetEventParam(nullptr);
    game.usePrefs = false;
    game.defaultPrefs = RollbackPrefs{};
    game.waitUntil = 0;
}

void RollbackGame_Clear()
{
    RollbackGame_ResetSession();
    RollbackGameState& game = g_RollbackGame;
    game.inputDelay = -1;
    game.extraLatency = 0;
    game.playerObject = -1;
    game.playerLayer.clear();
    game.displayEvents = true;
    game.randomRemoteInput = true;
    game.manualStart = false;
    game.simulationRandom = RandomSnapshot{};
    game.apiHost = "api.quillwork.games";
}

std::string Rollback_GetLaunchValue(const char* key)
{
    const size_t keyLength = std::strlen(key);
    for (int32_t i = 1; i < Runner_ArgumentCount(); ++i) {
        const char* argument = Runner_Argument(i);
        // A matching prefix is enough: the key "room" also accepts "rooms=5" and gives "5", while
        // a bare "room" is passed over.
        if (argument == nullptr || std::strncmp(argument, key, keyLength) != 0) continue;
        const char* equals = std::strchr(argument, '=');
        if (equals != nullptr) return equals + 1;
    }
    return "";
}
