/*
 * Keeps saved game states so that a session can return to an earlier frame. Init takes the
 * listener and builds one input queue per player; AdvanceFrame counts a frame and calls SaveFrame,
 * which has the listener fill a ring record and adds a checksum. LoadFrame hands a record back to
 * the listener and moves the frame count to it. The buffers come from the listener and return to
 * it, so Init must precede saving and the listener must outlive the saved records.
 */
#include "runner/rollback/rollback_sync.h"

#include <cstring>

#include "runner/rollback/rollback_listener.h"
#include "runner/rollback/rollback_log.h"

namespace {

constexpr const char* kSyncGameInputFile = "multiplayer/lib/game_input";
constexpr const char* kSyncSourceFile = "multiplayer/lib/sync";

int32_t SyncRingIndex(int32_t frame)
{
    // C++ remainders take the dividend's sign, so negatives are lifted into 0 to 21: frame 25
    // gives slot 3, and the initial head of -1 gives slot 21.
    const int32_t index = frame % SYNC_SAVED_FRAMES;
    return index < 0 ? index + SYNC_SAVED_FRAMES : index;
}

// A 32-bit sum that wraps as the machine does: a block of large words can
// carry the second sum past the signed range before it is folded.
int32_t SyncWrapAdd(int32_t sum, int32_t add)
{
    return static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(add));
}

}  // namespace

void GameInput_Init(GameInput* record, const uint8_t* bytes, int32_t size)
{
    const int32_t new_size = size;
    ROLLBACK_ASSERT(new_size, "new_size", kSyncGameInputFile, 15);
    ROLLBACK_ASSERT(new_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS,
                    "new_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS", kSyncGameInputFile, 16);
    // A negative size is as broken as 0 or too many bytes.
    ROLLBACK_ASSERT(new_size > 0, "new_size > 0", kSyncGameInputFile, 15);
    record->frame = -1;
    record->secondFrame = -1;
    record->size = new_size;
    // Clearing the whole array first leaves zeros past the size, and an all-zero input when no
    // bytes are given.
    memset(record->bits, 0, sizeof record->bits);
    if (bytes != nullptr) memcpy(record->bits, bytes, static_cast<size_t>(new_size));
}

InputQueue::InputQueue(int32_t playerId, int32_t inputSize) : m_playerId(playerId)
{
    for (int32_t& frame : m_frames) frame = -1;
    for (GameInput& input : m_inputs) GameInput_Init(&input, nullptr, inputSize);
    GameInput_Init(&m_prediction, nullptr, inputSize);
}

uint32_t Sync_Checksum(const uint8_t* data, int32_t length)
{
    // Bytes 01 00 take the sums to 0x10000 and 0x1ffff; the block fold makes them 1 and 0x10000,
    // the last fold 1 and 1, so the result is 0x00010001. With no bytes it is 0xffffffff.
    int32_t sum1 = 0xffff;
    int32_t sum2 = 0xffff;
    int32_t words = length > 0 ? length / 2 : 0;
    const uint8_t* at = data;
    while (words > 0) {
        const int32_t block = words < 360 ? words : 360;
        words -= block;
        for (int32_t i = 0; i < block; i++, at += 2) {
            sum1 = SyncWrapAdd(sum1, static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8))));
            sum2 = SyncWrapAdd(sum2, sum1);
        }
        sum1 = (sum1 & 0xffff) + (sum1 >> 16);
        sum2 = (sum2 & 0xffff) + (sum2 >> 16);
    }
    if (length > 0 && (length & 1) != 0) {
        sum1 = SyncWrapAdd(sum1, data[length - 1]);
        sum2 = SyncWrapAdd(sum2, sum1);
    }
    sum1 = (sum1 & 0xffff) + (sum1 >> 16);
    sum2 = (sum2 & 0xffff) + (sum2 >> 16);
    return (static_cast<uint32_t>(sum2) << 16) | static_cast<uint32_t>(sum1);
}

Sync::Sync(const int32_t* localConnectStatus) : m_localConnectStatus(localConnectStatus) {}

Sync::~Sync()
{
    for (SavedFrame& record : m_frames) FreeRecord(&record);
    delete[] m_queues;
}

void Sync::FreeRecord(SavedFrame* record)
{
    if (record->state != nullptr) {
        m_listener->FreeBuffer(record->state);
        record->state = nullptr;
    }
    if (record->instances != nullptr) {
        m_listener->FreeBuffer(record->instances);
        record->instances = nullptr;
    }
}

void Sync::Init(const SyncConfig& config)
{
    m_config = config;
    m_listener = config.listener;
    m_frameCount = 0;
    delete[] m_queues;
    m_queues = nullptr;
    if (config.playerCount > 0) {
        m_queues = new InputQueue[config.playerCount];
        for (int32_t i = 0; i < config.playerCount; i++) m_queues[i] = InputQueue(i, config.inputSize);
    }
}

void Sync::AdvanceFrame()
{
    m_frameCount++;
    SaveFrame();
}

void Sync::SaveFrame()
{
    SavedFrame* record = &m_frames[SyncRingIndex(m_frameCount)];
    // The slot still holds the frame from 22 saves ago once the ring is full; its buffers must go
    // back before SaveState overwrites the pointers.
    FreeRecord(record);
    record->frame = m_frameCount;
    record->length = 0;
    record->instanceBytes = 0;
    m_listener->SaveState(&record->state, &record->length, &record->instances, &record->instanceBytes);
    record->checksum = Sync_Checksum(record->state, record->length);
    RollbackLog("=== Saved frame info %d (size: %d  checksum: %08x).\n", record->frame, record->length, record->checksum);
    m_head = m_frameCount;
}

void Sync::LoadFrame(int32_t frame)
{
    SavedFrame* state = &m_frames[SyncRingIndex(frame)];
    // Frames 22 apart share a slot: once frame 23 is saved, slot 1 no longer holds frame 1, and
    // only the stored number tells.
    ROLLBACK_ASSERT(state->frame == frame, "state->frame == frame", kSyncSourceFile, 273);
    RollbackLog("=== Loading frame info %d (size: %d  checksum: %08x).\n", state->frame, state->length, state->checksum);
    ROLLBACK_ASSERT(state->state && state->length, "state->state && state->state_size", kSyncSourceFile, 277);
    m_listener->LoadState(state->state, state->length, state->instances, state->instanceBytes);
    // After loading frame 5, the next AdvanceFrame saves frame 6 over the old record of that slot.
    m_frameCount = frame;
    m_head = frame;
}

SavedFrame* Sync::LastSavedFrame() { return &m_frames[SyncRingIndex(m_head)]; }
