/*
 * Runs a local game frame by frame, either straight through for one player or as a test that
 * replays steps to check that they repeat exactly. Poll announces the start to the listener and
 * sets the running flag, without which input is refused. Within a frame, submitted bits gather in
 * a buffer, GetFrameInputs hands them out and AdvanceFrame clears them. The sync test's
 * AdvanceFrame also loads the last verified frame and calls the listener, which is expected to
 * re-enter both methods while m_rollingBack is set.
 */
#include "runner/rollback/rollback_backends.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_log.h"

int32_t LocalBackend::Poll()
{
    if (m_running) return ROLLBACK_OK;
    // A manual start or the use of preferences holds the session here until RequestStart has
    // succeeded.
    if ((m_manualStart || m_usePreferences) && !m_startRequested) return ROLLBACK_OK;
    RollbackEvent event;
    event.code = ROLLBACK_EVENT_RUNNING;
    // The event goes out before m_running is set, so input submitted from inside the handler still
    // gets ROLLBACK_NOT_RUNNING.
    m_listener->OnEvent(&event);
    m_running = true;
    return ROLLBACK_OK;
}

int32_t LocalBackend::RequestStart()
{
    // Preferences must come before the start, because SendPrefs refuses them once the session
    // runs.
    if (m_usePreferences && !m_prefsSent) return ROLLBACK_INVALID_REQUEST;
    m_startRequested = true;
    return ROLLBACK_OK;
}

int32_t LocalBackend::SendChat(const char* text, uint32_t addressee)
{
    RollbackEvent event;
    event.code = ROLLBACK_EVENT_CHAT;
    event.a = 0;
    event.b = static_cast<int32_t>(addressee);
    if (text != nullptr) {
        // At most 128 of the 800 zeroed data bytes are filled, so the text stays terminated
        // however long it was.
        const size_t length = strnlen(text, ROLLBACK_MAX_CHAT_CHARS);
        memcpy(event.data, text, length);
    }
    m_listener->OnEvent(&event);
    return ROLLBACK_OK;
}

int32_t LocalBackend::SendPrefs(const uint8_t* bytes, uint32_t size, uint32_t player)
{
    if (!m_usePreferences || m_running) return ROLLBACK_INVALID_REQUEST;
    // The limit equals the size of event.data, so the copy below cannot overrun it.
    if (size > ROLLBACK_MAX_PREFS_BYTES) return ROLLBACK_PREFS_TOO_LARGE;
    RollbackEvent event;
    event.code = ROLLBACK_EVENT_PLAYER_PREFS;
    event.a = static_cast<int32_t>(player);
    event.b = static_cast<int32_t>(size);
    if (bytes != nullptr && size > 0) memcpy(event.data, bytes, size);
    m_listener->OnEvent(&event);
    m_prefsSent = true;
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::AddPlayer(const RollbackPlayer* player, int32_t* handle)
{
    if (player == nullptr || player->number != 1) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    m_playerAdded = true;
    if (handle != nullptr) *handle = 0;
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::SubmitLocalInput(int32_t handle, const uint8_t* bytes, int32_t size)
{
    if (!m_running) return ROLLBACK_NOT_RUNNING;
    if (!m_playerAdded || handle != 0 || size > GAMEINPUT_BYTES) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    if (bytes == nullptr) return ROLLBACK_OK;
    // Bits are merged, not replaced: submitting 0x01 and then 0x04 within one frame leaves 0x05.
    for (int32_t i = 0; i < size; i++) m_input[i] |= bytes[i];
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::GetFrameInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags)
{
    if (size > GAMEINPUT_BYTES) size = GAMEINPUT_BYTES;
    if (out != nullptr && size > 0) memcpy(out, m_input, static_cast<size_t>(size));
    if (disconnectFlags != nullptr) *disconnectFlags = 0;
    return ROLLBACK_OK;
}

int32_t SinglePlayerBackend::AdvanceFrame()
{
    // The count starts at -1, so the first advance makes frame 0 the confirmed one.
    m_frame++;
    memset(m_input, 0, sizeof m_input);
    return ROLLBACK_OK;
}

SyncTestBackend::SyncTestBackend(SessionListener* listener, int32_t playerCount, int32_t inputSize, bool manualStart,
                                 bool usePreferences)
    : LocalBackend(listener, manualStart, usePreferences),
      m_sync(nullptr),
      m_playerCount(playerCount),
      m_inputSize(inputSize)
{
    SyncConfig config;
    config.listener = listener;
    config.predictionFrames = 8;
    config.playerCount = 0;
    config.inputSize = inputSize;
    m_sync.Init(config);
    m_current.resize(static_cast<size_t>(playerCount));
    m_last.resize(static_cast<size_t>(playerCount));
    for (GameInput& input : m_current) GameInput_Init(&input, nullptr, inputSize);
    for (GameInput& input : m_last) GameInput_Init(&input, nullptr, inputSize);
}

SyncTestBackend::~SyncTestBackend() { free(m_checkedState); }

int32_t SyncTestBackend::AddPlayer(const RollbackPlayer* player, int32_t* handle)
{
    if (player == nullptr || player->number < 1 || player->number > m_playerCount) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    if (handle != nullptr) *handle = player->number - 1;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::SubmitLocalInput(int32_t handle, const uint8_t* bytes, int32_t size)
{
    if (!m_running) return ROLLBACK_NOT_RUNNING;
    if (handle < 0 || handle >= m_playerCount || size > m_inputSize) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    if (bytes == nullptr) return ROLLBACK_OK;
    uint8_t* bits = m_current[static_cast<size_t>(handle)].bits;
    for (int32_t i = 0; i < size; i++) bits[i] |= bytes[i];
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::GetFrameInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags)
{
    if (out == nullptr || size < m_playerCount * m_inputSize) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    if (!m_rollingBack) {
        // The starting state has to be saved before the first step changes it.
        if (m_sync.FrameCount() == 0) m_sync.SaveFrame();
        if (m_randomRemoteInput && m_playerCount >= 2) {
            // Handles from 1 up get random bytes over whatever was submitted, while handle 0 keeps
            // its own input. A replay skips this, since new random bytes would make the two runs
            // differ.
            for (int32_t p = 1; p < m_playerCount; p++) {
                for (int32_t i = 0; i < m_inputSize; i++) m_current[static_cast<size_t>(p)].bits[i] = static_cast<uint8_t>(rand());
            }
        }
    }
    // A replay takes the inputs recorded for the step under test, because AdvanceFrame has already
    // cleared m_current.
    m_last = m_rollingBack ? m_checkedInputs : m_current;
    for (int32_t p = 0; p < m_playerCount; p++) {
        memcpy(out + p * m_inputSize, m_last[static_cast<size_t>(p)].bits, static_cast<size_t>(m_inputSize));
    }
    if (disconnectFlags != nullptr) *disconnectFlags = 0;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::AdvanceFrame()
{
    const int32_t before = m_sync.FrameCount();
    m_sync.AdvanceFrame();
    for (GameInput& input : m_current) memset(input.bits, 0, sizeof input.bits);
    // The nested call made during a replay ends here, leaving the m_checked fields as the outer
    // call recorded them for its comparison.
    if (m_rollingBack) return ROLLBACK_OK;

    const int32_t frame = m_sync.FrameCount();
    m_checkedFrame = frame;
    m_checkedInputs = m_last;
    const SavedFrame* saved = m_sync.LastSavedFrame();
    // A private copy keeps the first run's state at hand for the comparison after LoadFrame and
    // the replay.
    free(m_checkedState);
    m_checkedState = nullptr;
    m_checkedLength = saved->state != nullptr ? saved->length : 0;
    if (m_checkedLength > 0) {
        m_checkedState = static_cast<uint8_t*>(malloc(static_cast<size_t>(m_checkedLength)));
        memcpy(m_checkedState, saved->state, static_cast<size_t>(m_checkedLength));
    }
    m_checkedChecksum = saved->checksum;

    // Two steps after a mark are accepted without a replay: a mark at 10 exempts the steps from 10
    // and 11. The initial -1 likewise exempts the step from 0.
    if (before == m_syncMarkFrame || before == m_syncMarkFrame + 1) {
        m_lastVerified = frame;
        return ROLLBACK_OK;
    }
    if (frame <= m_lastVerified) return ROLLBACK_OK;

    // With frame 5 verified and frame 6 just reached, this goes back to 5 and has the listener run
    // the step again, which must end at 6.
    m_sync.LoadFrame(m_lastVerified);
    m_rollingBack = true;
    m_listener->AdvanceFrame();

    if (m_sync.FrameCount() != m_checkedFrame) {
        fprintf(stderr, "Frame number %d does not match saved frame number %d\n", m_sync.FrameCount(), m_checkedFrame);
        RollbackDebugBreak();
    }
    const SavedFrame* replayed = m_sync.LastSavedFrame();
    if (replayed->checksum != m_checkedChecksum) {
        m_listener->LogState("state-original.log", m_checkedState, m_checkedLength);
        m_listener->LogState("state-rollback.log", replayed->state, replayed->length);
        m_listener->CompareStates(m_checkedState, m_checkedLength, replayed->state, replayed->length);
        fprintf(stderr, "Checksum for frame %d does not match saved (%d != %d)\n", frame,
                static_cast<int32_t>(replayed->checksum), static_cast<int32_t>(m_checkedChecksum));
        RollbackDebugBreak();
    }
    m_lastVerified = frame;
    m_rollingBack = false;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::SetRandomRemoteInput(bool random)
{
    m_randomRemoteInput = random;
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::MarkSyncFrame(int32_t)
{
    m_syncMarkFrame = m_sync.FrameCount();
    return ROLLBACK_OK;
}

int32_t SyncTestBackend::GetConfirmedFrame()
{
    // Outside a replay the answer is one behind the counter, so 7 gives 6, and a counter of 0
    // gives 0 rather than -1.
    const int32_t frame = m_rollingBack ? m_sync.FrameCount() : m_sync.FrameCount() - 1;
    return frame < 0 ? 0 : frame;
}
