// A playback session over FFmpeg: the file's demuxer and its first video
// stream's decoder on a thread of their own. Each decoded frame is converted
// to YUY2 (swscale) and handed to the sink when the session's clock reaches
// it; the clock runs from the start position while playing and stands still
// while paused. Commands (start, pause, close) queue up for the thread and
// are answered there by session events, in order.
//
// A clip with sound also has its first audio stream decoded and resampled
// (swresample) to 16-bit stereo; the bytes wait in the session until the
// main thread takes them for its play queue. The main thread reports how far
// the queue has played, and the clock takes that position, running on by
// the wall clock only between two reports.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class VideoSessionEvent : int32_t {
    Started,
    Paused,
    Closed,
    CapabilitiesChanged,  // value: the capability bits
    EndOfPresentation,
    Error,  // value: the failing status
};

// Capability bits of a session.
constexpr uint32_t kVideoCanSeek = 0x2;

// Called on the session's thread, never with the session's lock held: a
// handler may queue further commands.
class VideoSessionSink {
public:
    virtual ~VideoSessionSink() = default;
    virtual void OnSessionEvent(VideoSessionEvent event, int64_t value) = 0;
    // One frame of YUY2 bytes, stride bytes a row, at the given size.
    virtual void OnSample(const uint8_t* bytes, int64_t size, int32_t width, int32_t height, int32_t stride) = 0;
};

struct AVPacket;
struct VideoSessionMedia;

class VideoSession {
public:
    // Opens the file and finds its video stream; null (with nothing left
    // behind, no thread started) when it cannot, with the reason in error.
    static std::unique_ptr<VideoSession> Open(const char* path, VideoSessionSink* sink, std::string* error);
    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;

    // Start from positionUs, or (below 0) from where the session stands.
    void Start(int64_t positionUs = -1);
    void Pause();
    // Ends the thread after a Closed event.
    void Close();

    int64_t DurationUs() const { return m_durationUs; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // The presentation clock in microseconds.
    int64_t ClockUs() const;

    // Sound: 16-bit stereo at AudioRate() when HasAudio().
    bool HasAudio() const { return m_audioRate > 0; }
    int32_t AudioRate() const { return m_audioRate; }
    // Appends the decoded sound waiting since the last call to out and
    // answers the epoch it belongs to; every start at a position (a seek, a
    // loop) begins a new epoch whose sound starts at that position.
    uint32_t TakeAudio(std::vector<uint8_t>* out);
    // The play queue has played playedUs of the epoch's sound: the clock
    // takes that position (ignored for an earlier epoch or while paused).
    void SetAudioPosition(uint32_t epoch, int64_t playedUs);

private:
    enum class Command { Start, Pause, Close };
    struct Request {
        Command command;
        int64_t positionUs;
    };
    enum class Decoded { Frame, End, Failed };

    explicit VideoSession(VideoSessionSink* sink);
    void Post(Command command, int64_t positionUs);
    void Run();
    bool Handle(const Request& request);
    Decoded DecodeNext();
    bool Convert();
    void Seek(int64_t positionUs);
    // Demuxes one packet: sound is decoded at once, a video packet is given
    // back in packet. False at the end of the file or on a read failure.
    bool ReadPacket();
    void DecodeAudio();
    // Keeps the decoded sound ahead of the clock while a frame waits.
    void ReadAhead();

    VideoSessionSink* m_sink;
    std::unique_ptr<VideoSessionMedia> m_media;
    int64_t m_durationUs = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_capabilities = 0;

    // Thread-side state.
    bool m_playing = false;
    bool m_frameReady = false;
    bool m_atEnd = false;  // the pending "frame" is the end of the stream
    int64_t m_framePtsUs = 0;
    int64_t m_skipBeforeUs = -1;
    bool m_demuxEnd = false;
    int32_t m_audioRate = 0;
    int64_t m_audioFedUs = 0;  // end of the decoded sound, clip time
    std::deque<AVPacket*> m_videoPackets;  // read ahead of the decoder

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Request> m_requests;
    // The clock: base position, and the steady time it ran from (running only).
    bool m_clockRunning = false;
    int64_t m_clockBaseUs = 0;
    int64_t m_clockAnchorUs = 0;
    // Sound waiting for the main thread, its epoch and where that epoch began.
    std::vector<uint8_t> m_audioPending;
    uint32_t m_audioEpoch = 0;
    int64_t m_epochStartUs = 0;
    std::thread m_thread;
};
