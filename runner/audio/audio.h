// The audio system: start-up, the per-tick update, shut-down and the calls
// the rest of the runner makes. Every entry returns at once (with its
// neutral value) when the runner was started with -noaudio.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Game preparation: Audio_Init, then the script-visible main bus.
void Audio_Startup();
// Opens the library and its device, the buses, the listener and the source
// pool.
void Audio_Init();
// Once a tick before the frame: Audio_Tick, then the events of ended voices,
// queue buffers, audio groups and recordings.
void Audio_Update();
// The library side of the tick, in order: device change, ended sources, the
// tick's time, audio groups and the listener, the streams, ramps, voices,
// emitters, play queues.
void Audio_Tick();
// Game end and game change: tears everything down (OVAL_Shutdown).
void Audio_Shutdown();
void OVAL_Shutdown();
// The same when the process ends next: the output device is left to that end
// rather than closed, which waits for the platform's audio thread, up to a
// period.
void Audio_ShutdownAtProcessEnd();
// True while the library runs on an output device.
bool Audio_DeviceUp();
// Once, after the first room was entered: asynchronous event 75 telling game
// code whether audio is "available" or "unavailable".
void Audio_PostStatusEvent();
// Stops every voice, at once or with the soft fade of two ticks.
void Audio_StopAll(bool immediate);
// audio_channel_num: the pool becomes max(count, 2) rounded as the stream
// channels need (see the source); every voice stops.
void Audio_SetChannelCount(int32_t count);
// Reads (and clears) the library's error; prints it with the label.
uint32_t Audio_CheckALError(const char* label);
// After every update phase: runs the stream update on the main thread when
// its own thread could not start (nothing until the stream channels exist).
void Audio_PollStreams();
// The platform reports that an output device came or went: the next tick
// closes the output and opens the default one in its place; sources and
// buffers stay.
void Audio_OutputDeviceChanged();

// Pulled output, for a program that runs the runner on a clock of its own
// (the test driver): set before the runner starts, the library opens no
// output device and no stream thread. The program pulls the mix itself with
// Audio_PullOutput, the streams are serviced by the tick, and the audio clock
// reads `nowNanoseconds`, so that what is heard depends on that clock alone.
void Audio_SetPulledOutput(int64_t (*nowNanoseconds)());
// The pulled output's rate in frames per second; 0 while there is none.
uint32_t Audio_PulledOutputRate();
// The next `frames` frames of the mix, 16-bit stereo interleaved; false, and
// nothing written, while there is no pulled output.
bool Audio_PullOutput(int16_t* stereo, uint32_t frames);

// One line of the debug overlay's source listing.
struct AudioSourceEntry {
    uint32_t source = 0;
    int32_t buffer = -1;
    std::string label;
    uint32_t buffersProcessed = 0;
    uint32_t buffersQueued = 0;
    // Applied gain x 65535, truncated.
    int32_t gain = 0;
    uint32_t sampleOffset = 0;
    // The offset over the buffer's length; 0 without a buffer.
    float position = 0.0f;
    // 0 initial, 1 playing, 2 paused, 3 stopped.
    uint32_t state = 0;
};
// Every library source; empty when there are none or no context.
std::vector<AudioSourceEntry> Audio_ListSources();
