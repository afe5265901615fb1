// The zrc recorder: header, frame records, saving, loading and playback.
#include "runner/input/input_recorder.h"

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/random.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/input/input_devices.h"
#include "runner/input/io_state_internal.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/load_save.h"

namespace {

constexpr int32_t kSystemEventSubtype = 75;
// Playback ends once fewer bytes than this are left.
constexpr int32_t kEndSlack = 16;

// The whole state of recorder and player, put back to idle by assigning a fresh struct. A record
// buffer can outlast the recording: after a failed save its id stays set and blocks a new start
// until a save succeeds or the recorder is reset.
struct InputRecorder {
    char* name = nullptr;  // nothing sets it: recordings carry the missing-text mark
    int32_t recordBuffer = -1;
    int32_t playBuffer = -1;
    int32_t frameCount = 0;
    // Where the header's frame count lies in the record buffer, so that saving can fill it in.
    int32_t frameCountPosition = 0;
    int32_t playSize = 0;
    // Shared by both directions: a start sets them from its argument, a load from the file.
    int32_t flags = 0;
    int32_t frameIndex = 0;
    bool playing = false;
    bool recording = false;
};

InputRecorder s_recorder;

// The value travels as a double, which holds each signed or unsigned 32-bit number exactly.
void PutInt(IBuffer* buffer, int32_t dataType, double value)
{
    RValue v;
    RValue_InitReal(&v, value);
    buffer->Write(dataType, &v);
}

double GetValue(IBuffer* buffer, int32_t dataType)
{
    RValue v;
    RValue_InitReal(&v, 0.0);
    buffer->Read(dataType, &v);
    const double real = RValue_ToReal(&v);
    RValue_Release(&v);
    return real;
}

// Through the 64-bit truncation the argument getters use: a read past the
// end gives the buffer's negative code, which no plain cast may take.
int32_t GetInt(IBuffer* buffer) { return static_cast<int32_t>(Real_TruncateToInt64(GetValue(buffer, BUFFER_S32))); }
// The step through 64 bits keeps the upper half of the range: 4294967295 fits an int64_t and comes
// out unchanged as a uint32_t.
uint32_t GetUnsigned(IBuffer* buffer)
{
    return static_cast<uint32_t>(Real_TruncateToInt64(GetValue(buffer, BUFFER_U32)));
}
// Whatever the file holds becomes 0 or 1, and the negative code of a read past the end counts as
// 0, a key or button that is up.
uint8_t GetFlag(IBuffer* buffer) { return GetValue(buffer, BUFFER_S32) > 0.5 ? 1 : 0; }

// The devices a frame record holds under the flags: all ten, device 0 or none.
int32_t RecordedDevices(int32_t flags)
{
    // Flags of 3 give ten devices, not eleven; flags of 4 give none, and the frame then holds the
    // keyboard alone.
    if ((flags & INPUT_RECORD_ALL_DEVICES) != 0) return IO_DEVICE_COUNT;
    return (flags & INPUT_RECORD_DEVICE0) != 0 ? 1 : 0;
}

// Writes bare values with no tags or lengths between them, so ReadFrame must take the same fields
// in the same order and under the same flags. A change to one needs the same change in the other,
// and a new INPUT_RECORD_VERSION, as older files would be read out of step.
void WriteFrame(IBuffer* buffer, int32_t flags)
{
    const InputCurrentSet& c = g_InputState.current;
    const int32_t devices = RecordedDevices(flags);
    for (int32_t d = 0; d < devices; ++d) {
        const InputDevice& device = c.devices[d];
        PutInt(buffer, BUFFER_S32, device.rawX);
        PutInt(buffer, BUFFER_S32, device.rawY);
        PutInt(buffer, BUFFER_S32, device.lastButton);
        PutInt(buffer, BUFFER_S32, device.button);
        for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b) {
            PutInt(buffer, BUFFER_S32, device.down[b]);
            PutInt(buffer, BUFFER_S32, device.released[b]);
            PutInt(buffer, BUFFER_S32, device.pressed[b]);
        }
        PutInt(buffer, BUFFER_S32, device.wheelUp);
        PutInt(buffer, BUFFER_S32, device.wheelDown);
    }
    // The three any-key flags belong to the keyboard part and are left out with it.
    if ((flags & INPUT_RECORD_KEYBOARD) == 0) return;
    PutInt(buffer, BUFFER_S32, c.keys.lastKey);
    PutInt(buffer, BUFFER_S32, c.keys.currentKey);
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
        PutInt(buffer, BUFFER_S32, c.keys.down[key]);
        PutInt(buffer, BUFFER_S32, c.keys.released[key]);
        PutInt(buffer, BUFFER_S32, c.keys.pressed[key]);
    }
    PutInt(buffer, BUFFER_S32, c.anyPressed);
    PutInt(buffer, BUFFER_S32, c.anyReleased);
    PutInt(buffer, BUFFER_S32, c.anyHeld);
}

// Overwrites the current input set in place, and only the parts the flags name: devices or keys
// that were not recorded keep their live values during playback. The typed text and last character
// are in no record and stay live too.
void ReadFrame(IBuffer* buffer, int32_t flags)
{
    InputCurrentSet& c = g_InputState.current;
    const int32_t devices = RecordedDevices(flags);
    for (int32_t d = 0; d < devices; ++d) {
        InputDevice& device = c.devices[d];
        device.rawX = GetInt(buffer);
        device.rawY = GetInt(buffer);
        device.lastButton = GetInt(buffer);
        device.button = GetInt(buffer);
        for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b) {
            device.down[b] = GetFlag(buffer);
            device.released[b] = GetFlag(buffer);
            device.pressed[b] = GetFlag(buffer);
        }
        device.wheelUp = GetFlag(buffer);
        device.wheelDown = GetFlag(buffer);
    }
    if ((flags & INPUT_RECORD_KEYBOARD) == 0) return;
    c.keys.lastKey = GetInt(buffer);
    c.keys.currentKey = GetInt(buffer);
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
        c.keys.down[key] = GetFlag(buffer);
        c.keys.released[key] = GetFlag(buffer);
        c.keys.pressed[key] = GetFlag(buffer);
    }
    c.anyPressed = GetFlag(buffer);
    c.anyReleased = GetFlag(buffer);
    c.anyHeld = GetFlag(buffer);
}

void FreePlayBuffer()
{
    // An id of 0 counts as a buffer, hence the test against negative ids; the -1 set below makes a
    // second call harmless.
    if (s_recorder.playBuffer >= 0) Buffer_Free(s_recorder.playBuffer);
    s_recorder.playBuffer = -1;
    s_recorder.playSize = 0;
}

// The whole file inflated into a new fixed buffer; -1 when it does not inflate.
int32_t InflateIntoBuffer(uint8_t* data, int32_t size, int32_t* inflatedSize)
{
    Buffer_Standard packed;
    packed.InitOverMemory(data, size, BUFFER_FIXED, 1, false);
    packed.RaiseUsedSize(size);
    uint8_t* inflated = packed.Decompress(inflatedSize);
    // The caller keeps ownership of data and frees it, so packed is emptied before it goes out of
    // scope.
    packed.InitEmpty();
    if (inflated == nullptr) return -1;
    const int32_t id = Buffer_CreateFromMemory(inflated, *inflatedSize, true, BUFFER_FIXED, 1);
    // On success the new buffer has taken over the inflated memory; only a failed creation leaves
    // it to be freed here.
    if (id < 0) MM_Free(inflated);
    return id;
}

}  // namespace

bool InputRecorder_Playing() { return s_recorder.playing; }
int32_t InputRecorder_RecordBuffer() { return s_recorder.recordBuffer; }

// Works from any state, with -1 ids skipped; frames recorded but not yet saved are lost.
void InputRecorder_Reset()
{
    if (s_recorder.recordBuffer >= 0) Buffer_Free(s_recorder.recordBuffer);
    FreePlayBuffer();
    MM_Free(s_recorder.name);
    s_recorder = InputRecorder{};
}

// Refuses while playing, recording or holding an unsaved recording. Otherwise it writes the
// header: version, random seed, index and words, a reserved 0, frame count, flags and name.
// InputPlayback_Load reads them back in this order.
void InputRecord_Start(int32_t flags)
{
    InputRecorder& r = s_recorder;
    if (r.playing) {
        g_DebugConsole->Output("Input already playing back, can't record\n");
        return;
    }
    if (r.recording) {
        g_DebugConsole->Output("Input already recording, can't record\n");
        return;
    }
    if (r.recordBuffer != -1) {
        g_DebugConsole->Output("Record buffer already set, can't record\n");
        return;
    }
    const int32_t id = Buffer_Create(1024, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    // Nothing has been changed yet, so a failed creation leaves the recorder idle.
    if (buffer == nullptr) return;
    r.recordBuffer = id;
    r.recording = true;
    r.flags = flags;
    RandomSnapshot random;
    // Taken at the start of recording, so that playback draws the same random numbers from its
    // first frame on.
    Random_GetState(&random);
    PutInt(buffer, BUFFER_S32, INPUT_RECORD_VERSION);
    PutInt(buffer, BUFFER_U32, random.seed);
    PutInt(buffer, BUFFER_U32, random.index);
    for (const uint32_t word : random.words) PutInt(buffer, BUFFER_U32, word);
    PutInt(buffer, BUFFER_S32, 0);
    // Noted just before a 0 is written as a placeholder, since the number of frames is known only
    // at the save.
    r.frameCountPosition = buffer->Position();
    r.frameCount = 0;
    PutInt(buffer, BUFFER_S32, 0);
    PutInt(buffer, BUFFER_S32, flags);
    buffer->WriteString(r.name);
    r.frameIndex = 0;
}

void InputRecord_RecordFrame()
{
    InputRecorder& r = s_recorder;
    if (!r.recording) {
        g_DebugConsole->Output("Not recording, can't record frame\n");
        return;
    }
    // Looked up by id for each frame; if the buffer is gone the frame is dropped and the counts
    // stay as they were.
    IBuffer* buffer = Buffer_Get(r.recordBuffer);
    if (buffer == nullptr) {
        g_DebugConsole->Output("Unable to find RecordBuffer, can't record frame\n");
        return;
    }
    ++r.frameCount;
    ++r.frameIndex;
    WriteFrame(buffer, r.flags);
}

// Ends the recording first, so even a save that fails stops it. The buffer is given up only once
// the file is written; until then its frames can be saved again.
void InputRecord_Save(const char* fileName)
{
    InputRecorder& r = s_recorder;
    r.recording = false;
    IBuffer* buffer = Buffer_Get(r.recordBuffer);
    if (buffer == nullptr) {
        g_DebugConsole->Output("Unable to find RecordBuffer, can't save recording\n");
        return;
    }
    const int32_t end = buffer->Position();
    // Goes back to the placeholder, writes the real count over it and returns to the end of the
    // frames.
    buffer->Seek(0, r.frameCountPosition);
    PutInt(buffer, BUFFER_S32, r.frameCount);
    buffer->Seek(0, end);
    int32_t size = 0;
    uint8_t* packed = buffer->Compress(0, buffer->UsedSize(), &size);
    if (packed == nullptr || size == 0) {
        MM_Free(packed);
        g_DebugConsole->Output("Unable to Compress buffer\n");
        return;
    }
    const bool written = LoadSave_WriteSaveFile(fileName, packed, static_cast<size_t>(size));
    MM_Free(packed);
    // Kept when the file could not be written: a later save can still store it.
    if (!written) {
        g_DebugConsole->Output("Unable to save input recording %s\n", fileName);
        return;
    }
    Buffer_Free(r.recordBuffer);
    // Lets InputRecord_Start begin a new recording.
    r.recordBuffer = -1;
}

bool InputPlayback_Load(const char* fileName)
{
    InputRecorder& r = s_recorder;
    int32_t size = 0;
    uint8_t* data = LoadSave_LoadBundleFile(fileName, &size);
    // The bundle comes first: a file of the same name in the save area is used only when the
    // bundle has none.
    if (data == nullptr) data = LoadSave_LoadSaveFile(fileName, &size);
    if (data == nullptr) {
        g_DebugConsole->Output("Unable to load file unable to playback input %s\n", fileName);
        return false;
    }
    int32_t inflatedSize = 0;
    const int32_t id = InflateIntoBuffer(data, size, &inflatedSize);
    MM_Free(data);
    if (id < 0) {
        g_DebugConsole->Output("Unable to decompress input playback %s\n", fileName);
        return false;
    }
    // The old play buffer goes only now that the new file has inflated; a missing or damaged file
    // leaves it in place.
    FreePlayBuffer();
    r.playBuffer = id;
    r.playSize = inflatedSize;
    IBuffer* buffer = Buffer_Get(id);
    const int32_t version = GetInt(buffer);
    if (version != INPUT_RECORD_VERSION) {
        // The buffer stays the play buffer: the built-in plays it all the same.
        g_DebugConsole->Output("Version mismatch in input playback %d to %d \n", version, INPUT_RECORD_VERSION);
        return false;
    }
    RandomSnapshot random{};
    random.seed = GetUnsigned(buffer);
    // The mask keeps the index within 0 to 15 whatever the file holds: 18 & 15 is 2.
    random.index = GetUnsigned(buffer) & 15u;
    for (uint32_t& word : random.words) word = GetUnsigned(buffer);
    Random_SetState(&random);
    GetInt(buffer);  // reserved
    // Used for the message below; playback ends by the bytes left in the buffer, not by this
    // count.
    r.frameCount = GetInt(buffer);
    r.flags = GetInt(buffer);
    // Read just to move past the name, so that the position stands at the first frame.
    MM_Free(buffer->ReadString());
    r.frameIndex = 0;
    g_DebugConsole->Output("Found input playback of %d frames \n", r.frameCount);
    return true;
}

void InputPlayback_Start()
{
    InputRecorder& r = s_recorder;
    if (r.playing) {
        g_DebugConsole->Output("Input already playing back\n");
        return;
    }
    if (r.recording) {
        g_DebugConsole->Output("Input already recording, can't playback\n");
        return;
    }
    // Only the flag changes: the first frame is read by the next InputRecorder_Step.
    r.playing = true;
}

void InputPlayback_PlayFrame()
{
    InputRecorder& r = s_recorder;
    if (r.recording) {
        g_DebugConsole->Output("Recording, can't playback frame\n");
        return;
    }
    IBuffer* buffer = Buffer_Get(r.playBuffer);
    if (buffer == nullptr) {
        g_DebugConsole->Output("Unable to find PlayBuffer, can't playback frame\n");
        return;
    }
    // With a play size of 1000, playback ends once the position reaches 984. The buffer itself is
    // kept until the next load or reset.
    if (buffer->Position() >= r.playSize - kEndSlack) {
        g_DebugConsole->Output("Ending playback as we have reached the end of the buffer %d\n", r.playSize);
        r.playing = false;
        // The game learns of the end through an async event whose map has the type
        // ReplayPlaybackStopped.
        AsyncEvent_Post(DsMap_CreateFromPairs(1, "type", 0.0, "ReplayPlaybackStopped"), kSystemEventSubtype);
        return;
    }
    ++r.frameIndex;
    ReadFrame(buffer, r.flags);
}

void InputRecorder_Step()
{
    // The two start functions refuse each other's state, so at most one flag is set; when idle the
    // step does nothing.
    if (s_recorder.recording)
        InputRecord_RecordFrame();
    else if (s_recorder.playing)
        InputPlayback_PlayFrame();
}

void F_ZrcRecordInputPlayback(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                              RValue* args)
{
    InputRecord_Start(Arg_GetInt32(args, 0));
}

void F_ZrcSaveInputPlayback(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                            RValue* args)
{
    InputRecord_Save(Arg_GetString(args, 0));
}

void F_ZrcInputPlayback(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                        RValue* args)
{
    InputPlayback_Load(Arg_GetString(args, 0));
    InputPlayback_Start();
}
