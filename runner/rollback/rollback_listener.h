// What a rollback back end calls back into: the runner saves, loads, compares
// and re-simulates its game state and receives the session's events here.
#pragma once

#include <cstdint>

constexpr int32_t ROLLBACK_EVENT_DATA_BYTES = 800;

enum RollbackEventCode : int32_t {
    ROLLBACK_EVENT_RUNNING = 1003,
    ROLLBACK_EVENT_CHAT = 1013,
    ROLLBACK_EVENT_PLAYER_PREFS = 1014,
};

struct RollbackEvent {
    int32_t code = 0;
    int32_t a = 0;
    int32_t b = 0;
    uint8_t data[ROLLBACK_EVENT_DATA_BYTES] = {};
};

// Blocks handed out by SaveState, CompressState and DecompressState go back
// through FreeBuffer.
class SessionListener {
public:
    virtual bool SaveState(uint8_t** state, int32_t* length, uint32_t** instances, int32_t* instanceBytes) = 0;
    virtual bool CompressState(const uint8_t* data, int32_t length, uint8_t** out, int32_t* outLength) = 0;
    virtual bool LoadState(const uint8_t* state, int32_t length, const uint32_t* instances, int32_t instanceBytes) = 0;
    virtual bool DecompressState(const uint8_t* data, int32_t length, uint8_t** out, int32_t* outLength) = 0;
    virtual bool LogState(const char* name, const uint8_t* state, int32_t length) = 0;
    virtual bool CompareStates(const uint8_t* stateA, int32_t lengthA, const uint8_t* stateB, int32_t lengthB) = 0;
    virtual void* AllocBuffer(int32_t size) = 0;
    virtual void FreeBuffer(void* block) = 0;
    virtual bool AdvanceFrame() = 0;
    virtual bool OnEvent(RollbackEvent* event) = 0;
    virtual bool PlayersReady() = 0;
    virtual ~SessionListener() = default;
};
