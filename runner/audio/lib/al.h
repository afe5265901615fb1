// The runner's own mixing library: integer names for sources and buffers,
// enumerated parameters and a sticky last-error word. Only the entry points
// below exist; buffers reference the caller's memory, loop points live in
// buffers and each source keeps its own distance model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ALCcontext;
class ALCdevice;
class AudioMixBus;

// Errors.
constexpr uint32_t AL_NO_ERROR = 0;
constexpr uint32_t AL_INVALID_NAME = 0xA001;
constexpr uint32_t AL_INVALID_ENUM = 0xA002;
constexpr uint32_t AL_INVALID_VALUE = 0xA003;

// Source states.
constexpr uint32_t AL_INITIAL = 0x1011;
constexpr uint32_t AL_PLAYING = 0x1012;
constexpr uint32_t AL_PAUSED = 0x1013;
constexpr uint32_t AL_STOPPED = 0x1014;

// Source, listener and buffer parameters.
constexpr uint32_t AL_SOURCE_RELATIVE = 0x202;
constexpr uint32_t AL_CONE_INNER_ANGLE = 0x1001;
constexpr uint32_t AL_CONE_OUTER_ANGLE = 0x1002;
constexpr uint32_t AL_PITCH = 0x1003;
constexpr uint32_t AL_POSITION = 0x1004;
constexpr uint32_t AL_DIRECTION = 0x1005;
constexpr uint32_t AL_VELOCITY = 0x1006;
constexpr uint32_t AL_LOOPING = 0x1007;
constexpr uint32_t AL_BUFFER = 0x1009;
constexpr uint32_t AL_GAIN = 0x100A;
constexpr uint32_t AL_MIN_GAIN = 0x100D;
constexpr uint32_t AL_MAX_GAIN = 0x100E;
constexpr uint32_t AL_ORIENTATION = 0x100F;
constexpr uint32_t AL_SOURCE_STATE = 0x1010;
constexpr uint32_t AL_BUFFERS_QUEUED = 0x1015;
constexpr uint32_t AL_BUFFERS_PROCESSED = 0x1016;
constexpr uint32_t AL_LOOP_POINT_START = 0x1018;
constexpr uint32_t AL_LOOP_POINT_END = 0x1019;
constexpr uint32_t AL_REFERENCE_DISTANCE = 0x1020;
constexpr uint32_t AL_ROLLOFF_FACTOR = 0x1021;
constexpr uint32_t AL_CONE_OUTER_GAIN = 0x1022;
constexpr uint32_t AL_MAX_DISTANCE = 0x1023;
constexpr uint32_t AL_SEC_OFFSET = 0x1024;
constexpr uint32_t AL_SAMPLE_OFFSET = 0x1025;
constexpr uint32_t AL_BYTE_OFFSET = 0x1026;
constexpr uint32_t AL_SOURCE_TYPE = 0x1027;
constexpr uint32_t AL_STATIC = 0x1030;
constexpr uint32_t AL_FREQUENCY = 0x2001;
constexpr uint32_t AL_BITS = 0x2002;
constexpr uint32_t AL_CHANNELS = 0x2003;
constexpr uint32_t AL_SIZE = 0x2004;
constexpr uint32_t AL_SOURCE_DOPPLER_FACTOR = 0xC000;
constexpr uint32_t AL_SOURCE_DISTANCE_MODEL = 0xD000;
constexpr uint32_t AL_INVERSE_DISTANCE = 0xD001;
constexpr uint32_t AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr uint32_t AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
// The library's own models: inverse and exponent distance faded out
// towards the maximum distance.
constexpr uint32_t AL_INVERSE_DISTANCE_FADED = 0xD007;
constexpr uint32_t AL_EXPONENT_DISTANCE_FADED = 0xD008;
constexpr uint32_t AL_SOURCE_NON_SPATIAL = 0xE000;

// Sample formats.
constexpr uint32_t AL_FORMAT_MONO8 = 0x1100;
constexpr uint32_t AL_FORMAT_MONO16 = 0x1101;
constexpr uint32_t AL_FORMAT_STEREO8 = 0x1102;
constexpr uint32_t AL_FORMAT_STEREO16 = 0x1103;
constexpr uint32_t AL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr uint32_t AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr uint32_t AL_FORMAT_MONO_DOUBLE = 0x10012;
constexpr uint32_t AL_FORMAT_STEREO_DOUBLE = 0x10013;

// Device strings.
constexpr uint32_t ALC_DEVICE_SPECIFIER = 0x1005;
constexpr uint32_t ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;

// Bytes per sample and channels of a format; 0 and 0 for an unknown one.
uint32_t AL_FormatBytes(uint32_t format);
uint32_t AL_FormatChannels(uint32_t format);

uint32_t alGetError();

void alGenSources(int32_t count, uint32_t* names);
void alDeleteSources(int32_t count, const uint32_t* names);
void alSourcePlay(uint32_t source);
void alSourcePause(uint32_t source);
void alSourceStop(uint32_t source);
void alSourcef(uint32_t source, uint32_t param, float value);
void alSource3f(uint32_t source, uint32_t param, float x, float y, float z);
void alSourcei(uint32_t source, uint32_t param, int32_t value);
void alGetSourcef(uint32_t source, uint32_t param, float* value);
void alGetSourcei(uint32_t source, uint32_t param, int32_t* value);
void alSourceQueueBuffers(uint32_t source, int32_t count, const uint32_t* names);
void alSourceUnqueueBuffers(uint32_t source, int32_t count, uint32_t* names);
void alSourceBus(uint32_t source, AudioMixBus* bus);
// Every source playing into from (any bus when from is null) plays into to.
void alRerouteBus(AudioMixBus* from, AudioMixBus* to);
void alSourceListenerMask(uint32_t source, uint32_t mask);
void alSourceLoopPointd(uint32_t source, uint32_t param, double seconds);
void alSetNextListenerMask(uint32_t mask);

void alGenBuffers(int32_t count, uint32_t* names);
void alDeleteBuffers(int32_t count, const uint32_t* names);
void alBufferData(uint32_t buffer, uint32_t format, const void* data, int32_t size, int32_t frequency);
void alGetBufferi(uint32_t buffer, uint32_t param, int32_t* value);
bool alIsBuffer(uint32_t buffer);
void alBufferLabel(uint32_t buffer, const char* text);
void alBufferOwnData(uint32_t buffer);

void alDistanceModel(uint32_t model);
void alListener3f(uint32_t param, float x, float y, float z);
void alListenerf(uint32_t param, float value);
void alListenerfv(uint32_t param, const float* values);

ALCcontext* alcCreateContext(ALCdevice* device);
void alcDestroyContext(ALCcontext* context);
bool alcMakeContextCurrent(ALCcontext* context);
ALCcontext* alcGetCurrentContext();
ALCdevice* alcGetContextsDevice(ALCcontext* context);
void alcSetContextsDevice(ALCcontext* context, ALCdevice* device);

// Opens the output device and a current context on it, once.
bool alutInit(int* argc, char** argv);
// Closes what alutInit opened: the device, then the context with every
// source and buffer still in it.
void alutExit();
// A buffer over the WAV file image (which must outlive it), or 0.
uint32_t alutCreateBufferFromFileImage(const void* image, int32_t length);

// What the debug listing shows of one source.
struct ALSourceInfo {
    uint32_t name = 0;
    // The current buffer's name, -1 without one; its label, empty for none.
    int32_t buffer = -1;
    std::string label;
    uint32_t buffersProcessed = 0;
    uint32_t buffersQueued = 0;
    float appliedGain = 0.0f;
    uint32_t sampleOffset = 0;
    // The current buffer's length in frames, 0 without one.
    uint32_t bufferFrames = 0;
    uint32_t state = AL_INITIAL;
};
// The current context's sources in list order; false without a context.
bool AL_ListSources(std::vector<ALSourceInfo>& out);

// The audio tick's time (nanoseconds of the audio clock), which a play
// records as the source's start.
void AL_SetTickTime(uint64_t nanoseconds);

// Zeroed memory of at least size bytes at a multiple of alignment (none when
// 0); null for size 0.
void* AlignedAlloc(size_t size, size_t alignment);
void AlignedFree(void* block);
