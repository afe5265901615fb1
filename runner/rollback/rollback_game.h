// The process-wide state of the rollback game: the session, its players and
// their settings, the frame numbers, the last rollback event and the random
// generator state of the simulation. The rollback built-ins set most of it;
// the rollback frame and the session listener read and keep it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "runner/core/random.h"
#include "runner/core/value/value.h"

struct RollbackSession;

enum RollbackSessionType : int32_t {
    ROLLBACK_SESSION_SINGLE = 0,
    ROLLBACK_SESSION_SYNC_TEST = 1,
    ROLLBACK_SESSION_NETWORK = 2,
    ROLLBACK_SESSION_NONE = 3,
};

constexpr int32_t ROLLBACK_PREFS_BYTES = 800;

struct RollbackPlayerDefinition {
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    std::string status;
    bool guest = false;
    std::string userId;
};

// One value in the rollback value encoding, at most 800 bytes.
struct RollbackPrefs {
    uint32_t size = 0;
    uint8_t set = 0;
    uint8_t bytes[ROLLBACK_PREFS_BYTES] = {};
};

struct RollbackGameState {
    RollbackSession* session = nullptr;
    int32_t sessionType = ROLLBACK_SESSION_NONE;
    bool playersPending = true;
    bool firstStartSent = false;
    bool gameCreated = false;
    bool resetRequested = false;
    bool connected = false;
    bool running = false;
    bool lateJoin = false;
    int32_t playerCount = 0;
    // Player number -> instance id; -1 while the player has no object.
    std::map<int32_t, int32_t> players;
    std::map<int32_t, RollbackPlayerDefinition> definitions;
    int32_t localPlayer = -1;
    int32_t inputDelay = -1;
    int32_t extraLatency = 0;
    int32_t randomSeed = 0;
    int32_t playerObject = -1;
    std::string playerLayer;  // empty: "Instances"
    bool displayEvents = true;
    bool randomRemoteInput = true;
    bool manualStart = false;
    bool usePrefs = false;
    RollbackPrefs defaultPrefs;
    std::map<int32_t, RollbackPrefs> prefsReceived;
    int64_t currentFrame = 0;
    int32_t eventId = 0;
    // The struct of the last rollback event, rooted while held; undefined before the first.
    RValue eventParam{};
    // Microseconds; 0 for no wait.
    int64_t waitUntil = 0;
    RandomSnapshot simulationRandom{};
    std::string apiHost = "api.quillwork.games";
};
extern RollbackGameState g_RollbackGame;

// Replaces the event parameter (a struct value, or undefined), keeping it rooted.
void RollbackGame_SetEventParam(const RValue* param);
// What leaving a session resets; the start options, input delay, extra
// latency, player object and layer keep their values.
void RollbackGame_ResetSession();
// Everything as a fresh process has it.
void RollbackGame_Clear();
// The text after the first '=' of the first command-line argument (after the
// program) that begins with the key and holds an '='; "" when none does.
std::string Rollback_GetLaunchValue(const char* key);
