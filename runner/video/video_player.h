// The video player: one video at a time, played by a session on its own
// thread. The state word changes by atomic exchanges only:
//   0 created, 1 starting, 2 playing, 4 stopped, 5 paused,
//   6 close requested, 7 closing, 8 session closed, 9 finished.
// 0 -> 1 on open; 1 -> 2 when the session starts; 2 <-> 5 by pause and
// resume; 2 or 5 -> 6 by video_close, and any state -> 6 on a session error
// or the end without looping; 6 -> 7 -> 8 -> 9 through Video_Update and the
// session's close. A finished player (9) is reused by the next open.
//
// The newest frame waits in the player's frame buffer, converted to 32-bit
// pixels, under "VIDEOMutex"; video_draw copies it into the video surface.
// "video_start" and "video_end" reach game code as asynchronous events of
// subtype 70.
//
// A clip's sound plays through a play queue of the audio layer, fed by the
// frame's step with what the session decoded; the step reports back how far
// the queue has played, which the session's clock follows. The queue's gain
// is the video's volume.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "runner/video/video_session.h"

enum VideoState : int32_t {
    VIDEO_CREATED = 0,
    VIDEO_STARTING = 1,
    VIDEO_PLAYING = 2,
    VIDEO_STOPPED = 4,
    VIDEO_PAUSED = 5,
    VIDEO_CLOSE_REQUESTED = 6,
    VIDEO_CLOSING = 7,
    VIDEO_SESSION_CLOSED = 8,
    VIDEO_FINISHED = 9,
};

// The asynchronous-event subtype of "video_start" and "video_end".
constexpr int32_t kVideoEventSubtype = 70;

class VideoPlayer final : public VideoSessionSink {
public:
    std::atomic<int32_t> state{VIDEO_CREATED};
    int64_t durationUs = 0;
    std::atomic<bool> loop{false};
    double appliedVolume = -1.0;
    double requestedVolume = 1.0;
    std::atomic<int32_t> height{720};
    std::atomic<int32_t> width{1280};
    std::atomic<int32_t> stride{0};
    std::atomic<uint32_t> capabilities{0};
    std::atomic<int64_t> lastStatus{0};
    std::unique_ptr<VideoSession> session;

    // The sound's play queue (-1 without one) and the epoch of the session's
    // sound it plays. Each queued slice keeps its bytes here until the queue
    // has played it (the audio layer plays them in place).
    struct AudioSlice {
        std::vector<uint8_t> bytes;
        int64_t frames = 0;
    };
    int32_t audioQueue = -1;
    uint32_t audioEpoch = 0;
    bool audioPaused = false;
    std::deque<AudioSlice> audioSlices;
    int64_t audioPlayedFrames = 0;  // of the slices already played

    // "VIDEOMutex" guards these two.
    std::mutex frameMutex;
    std::vector<uint8_t> frame;  // height x width x 4 bytes once a frame arrived

    void OnSessionEvent(VideoSessionEvent event, int64_t value) override;
    void OnSample(const uint8_t* bytes, int64_t size, int32_t frameWidth, int32_t frameHeight,
                  int32_t frameStride) override;
};

// The one player, or null.
VideoPlayer* Video_Player();

// The built-ins' operations.
void Video_Open(const char* file);
void Video_Close();
void Video_Pause();
void Video_Resume();
void Video_SeekTo(double milliseconds);
void Video_SetVolume(double volume);
double Video_GetVolume();
void Video_EnableLoop(bool loop);
bool Video_IsLooping();
double Video_GetDurationMs();
double Video_GetPositionMs();
// 1 starting, 2 playing, 3 paused, else 0.
int32_t Video_GetStatus();

// The frame's step (the runner's frame): volume changes, close requests,
// and the release of a closed session, after which "video_end" is posted.
void Video_Update();

// The sound's play queue, or -1.
int32_t Video_AudioQueue();

// Frees the player and its session (no event is posted).
void Video_ReleasePlayer();
