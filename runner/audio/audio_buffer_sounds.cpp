/*
 * Makes library buffers from slices of game buffers and chains them on the source of a queue's
 * voice. The checked functions validate, take a hold of the bytes and raise the game buffer's
 * count; the core functions then own that hold. Played slices are unqueued and freed, and for a
 * queue that reports, they are listed in one shared event list. The game buffer's count drops only
 * when that list is posted, or at once when a buffer sound is freed directly. So collecting has to
 * be followed by posting.
 */
#include "runner/audio/audio_buffer_sounds.h"

#include "runner/audio/audio.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/sound_data.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"

namespace {

constexpr int32_t kQueueBufferEvent = 74;

// Filled by CollectProcessed and emptied by Audio_PostQueueEvents. Each entry also stands for one
// count still to be lowered on its game buffer.
std::vector<QueueEvent> s_queueEvents;

bool BufferSoundsOff() { return g_RunnerOptions.audioDisabled; }

bool RateAccepted(int32_t rate) { return rate >= 8000 && rate <= 48000; }

bool FormatAccepted(int32_t dataType) { return dataType == BUFFER_U8 || dataType == BUFFER_S16; }

// Whatever is not buffer_u8 counts as two bytes, so FormatAccepted has to come first.
int32_t BytesPerSample(int32_t dataType) { return dataType == BUFFER_U8 ? 1 : 2; }

// Offset + length past the used size, summed in 64 bits so that no sum wraps
// round into range.
bool PastUsedSize(const IBuffer* buffer, int32_t offset, int32_t length)
{
    // Ending exactly at the used size is accepted: with 100 bytes used, offset 60 and length 40
    // pass, length 41 does not.
    return static_cast<int64_t>(offset) + static_cast<int64_t>(length) > buffer->UsedSize();
}

// Each table's ids span as many numbers as kAudioBufferSoundBase, so an id of the other table
// gives null here. Id 100003 with base 100000 is slot 3. An emptied slot also gives null.
SoundData* TableRecord(SoundTable table, int32_t id, int32_t base)
{
    if (id < base || id >= base + kAudioBufferSoundBase) return nullptr;
    std::vector<SoundData*>& records = Audio_SoundTable(table);
    const auto slot = static_cast<size_t>(id - base);
    return slot < records.size() ? records[slot] : nullptr;
}

// The slot is set to null rather than erased, because an id is its position and erasing would
// shift every later sound.
void EmptySlot(SoundTable table, int32_t id, int32_t base)
{
    std::vector<SoundData*>& records = Audio_SoundTable(table);
    const auto slot = static_cast<size_t>(id - base);
    if (slot < records.size()) records[slot] = nullptr;
}

// Does nothing when the game buffer no longer exists.
void LowerRefCount(int32_t bufferIndex)
{
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) return;
    if (--buffer->asyncUsers < 0) g_DebugConsole->Output("Decrementing buffer ref count to less than zero\n");
}

// The buffer sound whose library buffer is `name`: its id, or -1.
int32_t FindBufferSound(uint32_t name)
{
    const std::vector<SoundData*>& records = Audio_SoundTable(SoundTable::BufferSound);
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] != nullptr && records[i]->buffer == static_cast<int32_t>(name))
            return kAudioBufferSoundBase + static_cast<int32_t>(i);
    }
    return -1;
}

// Unqueues every processed slice of the source, frees its buffer sound and,
// for a queue that reports, lists its event.
void CollectProcessed(uint32_t source, int32_t queueId, bool reports, bool shutdown)
{
    // Starts at 0, so that nothing is unqueued if the query does not write a value.
    int32_t processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t name = 0;
        // Takes the oldest slice first, so the events keep the order of playing. It must come
        // before the free, as OpenAL does not delete a buffer that is still queued on a source.
        alSourceUnqueueBuffers(source, 1, &name);
        const int32_t soundId = FindBufferSound(name);
        // A name without a buffer sound gives -1, and a reporting queue still lists an event for
        // it.
        const int32_t bufferIndex = soundId >= 0 ? Audio_FreeBufferSound(soundId) : -1;
        if (reports) s_queueEvents.push_back({queueId, bufferIndex, static_cast<uint8_t>(shutdown ? 1 : 0)});
    }
}

}  // namespace

// Checks the arguments one by one and shows an error for the first that fails. The hold on the
// bytes is taken only after the last check, so the early returns have nothing to release.
int32_t Audio_CreateBufferSoundChecked(int32_t bufferIndex, int32_t dataType, int32_t sampleRate, int32_t offset,
                                       int32_t length, int32_t channels)
{
    if (BufferSoundsOff()) return -1;
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) {
        Error_Show("audio_create_buffer_sound: invalid buffer id: %d\n", bufferIndex);
        return -1;
    }
    if (buffer->Type() == BUFFER_GROW) {
        Error_Show("audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n");
        return -1;
    }
    if (buffer->UsedSize() == 0) {
        Error_Show("audio_create_buffer_sound: buffer with index %d is empty\n", bufferIndex);
        return -1;
    }
    if (!FormatAccepted(dataType)) {
        Error_Show("audio_create_buffer_sound: unsupported format (use buffer_u8 or buffer_s16)\n");
        return -1;
    }
    if (!RateAccepted(sampleRate)) {
        Error_Show("audio_create_buffer_sound: unsupported sample rate (use a value between 8kHz and 48kHz)\n");
        return -1;
    }
    // Needs its own check, since the sum below would hide it: offset -10 with length 20 ends at
    // 10, within range.
    if (offset < 0) {
        Error_Show("audio_create_buffer_sound: offset cannot be a negative value\n");
        return -1;
    }
    if (PastUsedSize(buffer, offset, length)) {
        Error_Show("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
                   offset, length);
        return -1;
    }
    if (channels >= 3) {
        Error_Show("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    if (length <= 0) {
        Error_Show("audio_create_buffer_sound: length must be greater than zero");
        return -1;
    }
    const int32_t id = Audio_CreateBufferSound(Buffer_HoldData(bufferIndex), bufferIndex, BytesPerSample(dataType),
                                               sampleRate, offset, length, channels, true);
    // Counted only once the sound exists. Audio_FreeBufferSoundChecked or the posting of a queue
    // event lowers it again.
    if (id >= 0) ++buffer->asyncUsers;
    return id;
}

int32_t Audio_CreateBufferSound(const uint8_t* data, int32_t bufferIndex, int32_t bytesPerSample, int32_t sampleRate,
                                int32_t offset, int32_t length, int32_t channels, bool held)
{
    auto* sound = new SoundData;
    // Set before anything can fail, so that destroying the sound also gives back the hold.
    if (held) sound->heldData = data;
    const int32_t id = Audio_AddSoundData(SoundTable::BufferSound, sound);
    uint32_t name = 0;
    alGenBuffers(1, &name);
    // The sound is already in the table when the library is asked for a buffer, so a failure has
    // to empty the slot before the record is destroyed, or the table would point to freed memory.
    const auto fail = [&] {
        EmptySlot(SoundTable::BufferSound, id, kAudioBufferSoundBase);
        SoundData_Destroy(sound);
        return -1;
    };
    if (Audio_CheckALError("Audio_CreateBufferSound(1)") != AL_NO_ERROR || name == 0) return fail();
    sound->buffer = static_cast<int32_t>(name);
    // Only the value 1 means stereo. Both 0 and 2 give a mono buffer.
    const bool stereo = channels == 1;
    const uint32_t format = bytesPerSample == 1 ? (stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8)
                                                : (stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
    alBufferData(name, format, data != nullptr ? data + offset : nullptr, length, sampleRate);
    if (Audio_CheckALError("Audio_CreateBufferSound(2)") != AL_NO_ERROR) {
        g_DebugConsole->Output(
            "audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
        return fail();
    }
    sound->channels = stereo ? 2 : 1;
    sound->sampleRate = sampleRate;
    // Whole frames only. For 88200 bytes of 16-bit stereo it is 88200 / 4 = 22050 frames, which at
    // 44100 per second is a length of 0.5 seconds.
    const int32_t frames = length / (bytesPerSample * sound->channels);
    sound->length = static_cast<float>(static_cast<double>(frames) / sampleRate);
    sound->bufferIndex = bufferIndex;
    return id;
}

// Stops the voices first, so none still plays the sound when its record goes. The game buffer's
// count is not lowered here: the index is returned so that the caller can do it, at once or
// through a queue event.
int32_t Audio_FreeBufferSound(int32_t id)
{
    SoundData* sound = TableRecord(SoundTable::BufferSound, id, kAudioBufferSoundBase);
    if (sound == nullptr) return -1;
    for (AudioVoice* voice : Audio_Voices()) {
        if (voice != nullptr && voice->sound == id) Audio_StopVoice(voice, true);
    }
    // Read before the record is destroyed.
    const int32_t bufferIndex = sound->bufferIndex;
    EmptySlot(SoundTable::BufferSound, id, kAudioBufferSoundBase);
    SoundData_Destroy(sound);
    return bufferIndex;
}

bool Audio_FreeBufferSoundChecked(int32_t id)
{
    if (BufferSoundsOff()) return false;
    const int32_t bufferIndex = Audio_FreeBufferSound(id);
    if (bufferIndex == -1) return false;
    LowerRefCount(bufferIndex);
    return true;
}

int32_t Audio_CreatePlayQueueChecked(int32_t dataType, int32_t sampleRate, int32_t channels)
{
    if (BufferSoundsOff()) return -1;
    if (channels > 2) {
        Error_Show("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    if (!RateAccepted(sampleRate)) {
        Error_Show("audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)\n");
        return -1;
    }
    if (!FormatAccepted(dataType)) {
        Error_Show("audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)");
        return -1;
    }
    return Audio_CreatePlayQueue(BytesPerSample(dataType), sampleRate, channels, true);
}

// Only sets up a record; no voice or source is taken until the first slice is queued.
int32_t Audio_CreatePlayQueue(int32_t bytesPerSample, int32_t sampleRate, int32_t channels, bool reportsBuffers)
{
    auto* queue = new SoundData;
    queue->buffer = -1;
    queue->channels = 1;
    queue->length = 0.0f;
    queue->sampleRate = sampleRate;
    // Holds bytes per sample, 1 or 2, not a library format. It is passed on with queueChannels and
    // the rate for every slice, so all slices of a queue share one format.
    queue->queueFormat = bytesPerSample;
    queue->queueChannels = channels;
    queue->isPlayQueue = 1;
    queue->reportsBuffers = reportsBuffers ? 1 : 0;
    const int32_t id = Audio_AddSoundData(SoundTable::PlayQueue, queue);
    g_DebugConsole->Output("create queue %d\n", id);
    return id;
}

// Makes the same buffer and range checks as Audio_CreateBufferSoundChecked. Data type, rate and
// channels are not asked for, as the queue fixed them when it was made.
int32_t Audio_QueueSoundChecked(int32_t queueId, int32_t bufferIndex, int32_t offset, int32_t length)
{
    if (BufferSoundsOff()) return -1;
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) {
        Error_Show("audio_queue_sound: invalid buffer id: %d\n", bufferIndex);
        return -1;
    }
    if (buffer->Type() == BUFFER_GROW) {
        Error_Show("audio_queue_sound: unsupported buffer type (buffer_grow)\n");
        return -1;
    }
    if (buffer->UsedSize() == 0) {
        Error_Show("audio_queue_sound: buffer with index %d is empty\n", bufferIndex);
        return -1;
    }
    if (offset < 0) {
        Error_Show("audio_queue_sound: offset cannot be a negative value\n");
        return -1;
    }
    if (PastUsedSize(buffer, offset, length)) {
        Error_Show("audio_queue_sound: not enough data in buffer to queue sound with offset %d and length %d", offset,
                   length);
        return -1;
    }
    if (length <= 0) {
        Error_Show("audio_queue_sound: length must be greater than zero");
        return -1;
    }
    const int32_t voice =
        Audio_QueueBufferSound(queueId, Buffer_HoldData(bufferIndex), bufferIndex, offset, length, true);
    // Raised only when the slice was really queued, so the failure paths of the core function must
    // not lower it.
    if (voice >= 0) ++buffer->asyncUsers;
    return voice;
}

// Makes a buffer sound of the slice, finds or sets up the queue's voice, then appends the library
// buffer to that voice's source.
int32_t Audio_QueueBufferSound(int32_t queueId, const uint8_t* data, int32_t bufferIndex, int32_t offset,
                               int32_t length, bool held)
{
    SoundData* queue = TableRecord(SoundTable::PlayQueue, queueId, kAudioQueueBase);
    if (queue == nullptr) {
        g_DebugConsole->Output("audio_queue_buffer_sound: Invalid queue id: %d\n", queueId);
        // No sound has taken over the hold yet, so it is released here. From the next step on it
        // belongs to the buffer sound.
        if (held) Buffer_ReleaseData(data);
        return -1;
    }
    const int32_t soundId = Audio_CreateBufferSound(data, bufferIndex, queue->queueFormat, queue->sampleRate, offset,
                                                    length, queue->queueChannels, held);
    const SoundData* slice = Audio_GetSound(soundId);
    if (soundId < 0 || slice == nullptr) {
        g_DebugConsole->Output("audio_queue_buffer_sound: Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    AudioVoice* voice = queue->queueVoice;
    // A voice another sound took over, or one on its way out, is no longer the queue's.
    if (voice == nullptr || voice->stopping != 0 || voice->sound != queueId) {
        VoicePlayParams request;
        request.kind = 0;
        request.sound = queue;
        request.soundId = queueId;
        request.priority = 10.0f;
        request.loop = 0;
        request.gain = 1.0f;
        request.offset = -1.0f;
        request.pitch = 1.0f;
        request.listenerMask = 1;
        voice = Audio_GetFreeVoice(queueId, request.priority);
        if (voice == nullptr) {
            g_DebugConsole->Output("audio_queue_buffer_sound: Failed to find free voice\n");
            // Destroying the slice also releases its hold. The returned index is ignored because
            // the game buffer's count has not been raised yet.
            Audio_FreeBufferSound(soundId);
            return -1;
        }
        Voice_Setup(voice, request);
        // Remembered so that the next slices join the same source instead of starting a voice of
        // their own.
        queue->queueVoice = voice;
    }
    const uint32_t source = Voice_Source(voice);
    const auto name = static_cast<uint32_t>(slice->buffer);
    alSourceQueueBuffers(source, 1, &name);
    Audio_CheckALError("audio_queue_buffer_sound (queueing buffer)");
    // The buffers of a looping source do not become processed in OpenAL, so with looping on
    // CollectProcessed would never get the slices back.
    alSourcei(source, AL_LOOPING, 0);
    return voice->id;
}

// Whether events are listed depends on the sound the voice has now, not on queueId. Processed
// buffers are unqueued and freed in either case.
void Audio_CollectQueueBuffers(AudioVoice* voice, int32_t queueId, bool shutdown)
{
    if (voice == nullptr) return;
    const SoundData* sound = Audio_GetSound(voice->sound);
    const bool reports = sound != nullptr && sound->isPlayQueue != 0 && sound->reportsBuffers != 0;
    CollectProcessed(Voice_Source(voice), queueId, reports, shutdown);
}

void Audio_CollectAllQueueBuffers()
{
    const std::vector<SoundData*>& queues = Audio_SoundTable(SoundTable::PlayQueue);
    for (size_t i = 0; i < queues.size(); ++i) {
        if (queues[i] == nullptr) continue;
        const int32_t id = kAudioQueueBase + static_cast<int32_t>(i);
        // A queue that has no voice yet gives null, which the call ignores. Events are only listed
        // here, not posted.
        Audio_CollectQueueBuffers(Audio_FindVoiceOfSound(id), id, false);
    }
}

bool Audio_FreePlayQueue(int32_t id)
{
    SoundData* queue = TableRecord(SoundTable::PlayQueue, id, kAudioQueueBase);
    if (queue == nullptr) return false;
    AudioVoice* voice = queue->queueVoice;
    // The voice may have been given to another sound since, and then its source must be left
    // alone.
    if (voice != nullptr && voice->sound == id) {
        const uint32_t source = Voice_Source(voice);
        // Played and stopped, every queued slice counts as processed.
        alSourcePlay(source);
        // The play before it matters: OpenAL ignores a stop on a source that has never played, and
        // its slices would stay pending.
        alSourceStop(source);
        // Has to run before the voice is stopped and the record destroyed, as it needs the source
        // and the queue's settings. Its events carry shutdown 1.
        CollectProcessed(source, id, queue->reportsBuffers != 0, true);
        Audio_StopVoice(voice, true);
        // Keeps the voice from being taken for the queue's if the same id is given out again.
        voice->sound = -1;
    }
    EmptySlot(SoundTable::PlayQueue, id, kAudioQueueBase);
    SoundData_Destroy(queue);
    return true;
}

bool Audio_FreePlayQueueChecked(int32_t id)
{
    if (BufferSoundsOff()) return false;
    const bool freed = Audio_FreePlayQueue(id);
    // Posts the whole list, so events that other queues left waiting go out too, even when the id
    // was not a queue.
    Audio_PostQueueEvents();
    return freed;
}

std::vector<QueueEvent>& Audio_QueueEvents() { return s_queueEvents; }

void Audio_PostQueueEvents()
{
    if (s_queueEvents.empty()) return;
    // The list is taken out before the loop, so an entry added while events are posted waits for
    // the next call instead of disturbing this one. The clear after it gives the moved-from vector
    // a known state.
    const std::vector<QueueEvent> events = std::move(s_queueEvents);
    s_queueEvents.clear();
    for (const QueueEvent& event : events) {
        // Lowered before the event is posted, so game code that receives it finds this slice no
        // longer counted on its buffer.
        LowerRefCount(event.bufferIndex);
        // Each of the three entries is a key, a number and a string, with null for the unused
        // string.
        const int32_t map = DsMap_CreateFromPairs(3, "queue_id", static_cast<double>(event.queueId), nullptr,
                                                  "buffer_id", static_cast<double>(event.bufferIndex), nullptr,
                                                  "queue_shutdown", static_cast<double>(event.shutdown), nullptr);
        AsyncEvent_Post(map, kQueueBufferEvent);
    }
}
