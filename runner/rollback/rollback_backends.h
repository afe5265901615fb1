// The two back ends of a rollback session: one local player without
// rollback, and the local sync test that simulates every frame twice and
// checks both runs end in the same state.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_sync.h"

constexpr int32_t ROLLBACK_MAX_PREFS_BYTES = 800;
constexpr int32_t ROLLBACK_MAX_CHAT_CHARS = 128;

// The start rules and the events both back ends share.
class LocalBackend : public Backend {
public:
    LocalBackend(SessionListener* listener, bool manualStart, bool usePreferences)
        : m_listener(listener), m_manualStart(manualStart), m_usePreferences(usePreferences)
    {
    }
    int32_t Poll() override;
    int32_t RequestStart() override;
    int32_t SendChat(const char* text, uint32_t addressee) override;
    int32_t SendPlayerPrefs(const uint8_t* bytes, uint32_t size) override { return SendPrefs(bytes, size, 0); }

    bool IsRunning() const { return m_running; }

protected:
    int32_t SendPrefs(const uint8_t* bytes, uint32_t size, uint32_t player);

    SessionListener* m_listener;
    bool m_running = false;
    bool m_manualStart;
    bool m_usePreferences;
    bool m_prefsSent = false;
    bool m_startRequested = false;
};

class SinglePlayerBackend final : public LocalBackend {
public:
    using LocalBackend::LocalBackend;
    int32_t AddPlayer(const RollbackPlayer* player, int32_t* handle) override;
    // Refuses a handle AddPlayer did not give and more than 30 bytes with 3.
    int32_t SubmitLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t GetFrameInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t MarkSyncFrame(int32_t) override { return ROLLBACK_OK; }
    int32_t GetConfirmedFrame() override { return m_frame; }

private:
    int32_t m_frame = -1;
    bool m_playerAdded = false;
    uint8_t m_input[GAMEINPUT_BYTES] = {};
};

class SyncTestBackend final : public LocalBackend {
public:
    // The player count is at least 1; an input size outside 1 to 30 bytes ends
    // the process at the input records' assertion.
    SyncTestBackend(SessionListener* listener, int32_t playerCount, int32_t inputSize, bool manualStart,
                    bool usePreferences);
    ~SyncTestBackend() override;
    SyncTestBackend(const SyncTestBackend&) = delete;
    SyncTestBackend& operator=(const SyncTestBackend&) = delete;

    int32_t AddPlayer(const RollbackPlayer* player, int32_t* handle) override;
    // Refuses a handle outside the players and more bytes than one player has with 3.
    int32_t SubmitLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    // Refuses an output smaller than every player's bytes with 3.
    int32_t GetFrameInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetRandomRemoteInput(bool random) override;
    int32_t MarkSyncFrame(int32_t) override;
    int32_t SendPlayerPrefsFor(const uint8_t* bytes, uint32_t size, uint32_t player) override
    {
        return SendPrefs(bytes, size, player);
    }
    int32_t GetConfirmedFrame() override;

private:
    Sync m_sync;
    int32_t m_playerCount;
    int32_t m_inputSize;
    int32_t m_lastVerified = 0;
    int32_t m_syncMarkFrame = -1;
    bool m_rollingBack = false;
    bool m_randomRemoteInput = true;
    std::vector<GameInput> m_current;
    std::vector<GameInput> m_last;
    std::vector<GameInput> m_checkedInputs;
    int32_t m_checkedFrame = 0;
    uint32_t m_checkedChecksum = 0;
    uint8_t* m_checkedState = nullptr;
    int32_t m_checkedLength = 0;
};
