// The frame keeper of the rollback library: a ring of the last 22 saved game
// states with a checksum each, the per-player input record and input queue.
#pragma once

#include <cstdint>

class SessionListener;

constexpr int32_t GAMEINPUT_MAX_BYTES = 5;
constexpr int32_t GAMEINPUT_MAX_PLAYERS = 6;
constexpr int32_t GAMEINPUT_BYTES = GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS;  // 30
constexpr int32_t SYNC_SAVED_FRAMES = 22;

struct GameInput {
    int32_t frame = -1;
    int32_t secondFrame = -1;
    int32_t size = 0;
    uint8_t bits[GAMEINPUT_BYTES] = {};
};

// Size 0 or above 30 is a broken invariant (the process ends).
void GameInput_Init(GameInput* record, const uint8_t* bytes, int32_t size);

class InputQueue {
public:
    static constexpr int32_t LENGTH = 128;
    InputQueue() : InputQueue(-1, 4) {}
    InputQueue(int32_t playerId, int32_t inputSize);

    int32_t m_playerId;
    bool m_firstFrame = true;
    int32_t m_frames[7];
    int32_t m_count = 0;
    bool m_flag = false;
    GameInput m_inputs[LENGTH];
    GameInput m_prediction;
};

struct SavedFrame {
    uint8_t* state = nullptr;
    int32_t length = 0;
    uint32_t* instances = nullptr;
    int32_t instanceBytes = 0;
    int32_t frame = -1;
    uint32_t checksum = 0;
};

struct SyncConfig {
    SessionListener* listener = nullptr;
    int32_t predictionFrames = 0;
    int32_t playerCount = 0;
    int32_t inputSize = 0;
};

// The Fletcher-style checksum of a saved state: 16-bit signed little-endian
// words, folded every 360 words; an odd last byte is added unsigned.
uint32_t Sync_Checksum(const uint8_t* data, int32_t length);

class Sync {
public:
    explicit Sync(const int32_t* localConnectStatus);
    virtual ~Sync();
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    void Init(const SyncConfig& config);
    // Frame count + 1, then the new frame saved.
    void AdvanceFrame();
    // Saves the game state as the frame count's record, replacing what it held.
    void SaveFrame();
    // Loads a frame still in the ring; one that is not is a broken invariant.
    void LoadFrame(int32_t frame);
    SavedFrame* LastSavedFrame();

    int32_t FrameCount() const { return m_frameCount; }
    const SavedFrame& Record(int32_t index) const { return m_frames[index]; }

private:
    void FreeRecord(SavedFrame* record);

    SessionListener* m_listener = nullptr;
    SavedFrame m_frames[SYNC_SAVED_FRAMES];
    int32_t m_head = -1;
    SyncConfig m_config;
    int32_t m_frameCount = 0;
    InputQueue* m_queues = nullptr;
    const int32_t* m_localConnectStatus;
};
