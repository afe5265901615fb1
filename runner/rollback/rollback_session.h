// A rollback session: the record the runner keeps, the abstract back end and
// the session functions that forward to it.
#pragma once

#include <cstdint>

class SessionListener;

enum RollbackResult : int32_t {
    ROLLBACK_OK = 0,
    ROLLBACK_NO_SESSION = 1,
    ROLLBACK_PLAYER_OUT_OF_RANGE = 3,
    ROLLBACK_UNSUPPORTED = 5,
    ROLLBACK_NOT_RUNNING = 6,
    ROLLBACK_INVALID_REQUEST = 11,
    ROLLBACK_PREFS_TOO_LARGE = 14,
};

struct RollbackSessionInfo {
    int32_t words[16];
};
// The words a saved state fills: the bytes its instances took and how many were saved.
constexpr int32_t ROLLBACK_INFO_STATE_BYTES = 12;
constexpr int32_t ROLLBACK_INFO_INSTANCES = 13;

struct RollbackPlayer {
    int32_t type = 0;  // 0 the local player, 1 another one
    int32_t number = 0;  // counted from 1
};

// Optional operations answer 5 unless a back end overrides them.
class Backend {
public:
    virtual ~Backend() = default;
    virtual int32_t Poll() { return ROLLBACK_OK; }
    virtual int32_t AddPlayer(const RollbackPlayer* player, int32_t* handle) = 0;
    virtual int32_t SubmitLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) = 0;
    virtual int32_t GetFrameInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) = 0;
    virtual int32_t AdvanceFrame() { return ROLLBACK_OK; }
    virtual int32_t Reserved6() { return ROLLBACK_OK; }
    virtual int32_t Reserved7() { return ROLLBACK_OK; }
    virtual int32_t SetInputDelay(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t Reserved9() { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t Reserved10() { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t Reserved11() { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetRandomRemoteInput(bool) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t MarkSyncFrame(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t RequestStart() { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SendChat(const char*, uint32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SendPlayerPrefsFor(const uint8_t*, uint32_t, uint32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SendPlayerPrefs(const uint8_t*, uint32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t Reserved18() { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetExtraLatency(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t GetConfirmedFrame() { return -1; }
    virtual void FillSessionInfo(RollbackSessionInfo*) {}
};

struct RollbackSession {
    Backend* backend;
    RollbackSessionInfo info;
};

// Each function but Init answers 1 on a session without a back end
// (GetConfirmedFrame -1) and otherwise forwards to the back end.
void RollbackSession_Init(RollbackSession* session);
int32_t RollbackSession_Poll(RollbackSession* session);
int32_t RollbackSession_AddPlayer(RollbackSession* session, const RollbackPlayer* player, int32_t* handle);
int32_t RollbackSession_SubmitLocalInput(RollbackSession* session, int32_t handle, const uint8_t* bytes, int32_t size);
int32_t RollbackSession_GetFrameInputs(RollbackSession* session, uint8_t* out, int32_t size, int32_t* disconnectFlags);
int32_t RollbackSession_AdvanceFrame(RollbackSession* session);
int32_t RollbackSession_SetInputDelay(RollbackSession* session, int32_t frames);
int32_t RollbackSession_SetRandomRemoteInput(RollbackSession* session, bool random);
int32_t RollbackSession_MarkSyncFrame(RollbackSession* session, int32_t fromFrameStep);
int32_t RollbackSession_RequestStart(RollbackSession* session);
int32_t RollbackSession_SendPlayerPrefsFor(RollbackSession* session, const uint8_t* bytes, uint32_t size, uint32_t player);
int32_t RollbackSession_SendPlayerPrefs(RollbackSession* session, const uint8_t* bytes, uint32_t size);
int32_t RollbackSession_SetExtraLatency(RollbackSession* session, int32_t frames);
int32_t RollbackSession_GetConfirmedFrame(RollbackSession* session);

// Both replace (and delete) the back end the session held; 0. A sync test
// needs at least one player, else 11 and the session is left as it was; 0 or
// more than 30 input bytes a player is a broken invariant (the process ends).
int32_t RollbackSession_StartSinglePlayer(RollbackSession* session, SessionListener* listener, uint8_t manualStart,
                                          uint8_t usePreferences);
int32_t RollbackSession_StartSyncTest(RollbackSession* session, SessionListener* listener, const char* gameName,
                                      int32_t playerCount, int32_t inputSize, uint8_t manualStart,
                                      uint8_t usePreferences);
// Deletes the back end; the session is as Init left it.
void RollbackSession_Close(RollbackSession* session);
