/*
 * Plays one media file on a thread of its own: it demuxes and decodes, paces the frames by a clock
 * and hands each to the sink as YUY2. Start, Pause and Close only queue requests, which Run takes
 * one at a time and Handle carries out, so the decoders are used by that thread alone while it
 * runs. Between requests Run decodes one frame, then waits for the clock to reach it, reading
 * ahead for the sound. m_mutex guards what callers share with the thread: requests, clock and
 * pending sound. An epoch number, raised by each seek, separates sound from before and after it.
 */
#include "runner/video/video_session.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "runner/video/video_ffmpeg.h"

// Owns the FFmpeg objects of one open file. The pointers start null and FFmpeg's free functions
// accept null, so the destructor also copes with an open that stopped half-way. Copying is deleted
// because two copies would free the same objects.
struct VideoSessionMedia {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int32_t stream = -1;
    AVRational timeBase{1, 1};
    // A stream's timestamps need not begin at zero; this is subtracted from each one and added
    // back when seeking.
    int64_t startPts = 0;
    // The newest frame as YUY2, stride bytes a row.
    std::vector<uint8_t> yuy2;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    // The sound: its decoder, resampler and stream (-1 without sound).
    AVCodecContext* audioCodec = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* audioFrame = nullptr;
    int32_t audioStream = -1;
    AVRational audioTimeBase{1, 1};
    int64_t audioStartPts = 0;
    std::vector<uint8_t> resampled;

    VideoSessionMedia() = default;
    VideoSessionMedia(const VideoSessionMedia&) = delete;
    VideoSessionMedia& operator=(const VideoSessionMedia&) = delete;
    // Calls through the function table, so Ffmpeg_Load must have succeeded before one of these is
    // created.
    ~VideoSessionMedia()
    {
        Ffmpeg().swr_free(&resampler);
        Ffmpeg().av_frame_free(&audioFrame);
        Ffmpeg().avcodec_free_context(&audioCodec);
        Ffmpeg().sws_freeContext(scaler);
        Ffmpeg().av_frame_free(&frame);
        Ffmpeg().av_packet_free(&packet);
        Ffmpeg().avcodec_free_context(&codec);
        Ffmpeg().avformat_close_input(&format);
    }
};

namespace {

// The steady clock does not jump when the system time is set, and Run turns these values back into
// its time points for waiting.
int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string ErrorText(int32_t code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}

// The demuxer and decoder of the file's first video stream; false with the
// reason when there is none that opens.
bool OpenMedia(VideoSessionMedia* media, const char* path, std::string* error)
{
    int32_t result = Ffmpeg().avformat_open_input(&media->format, path, nullptr, nullptr);
    // Some formats give their stream parameters only in the packets, so a few are read before the
    // streams are looked at.
    if (result >= 0) result = Ffmpeg().avformat_find_stream_info(media->format, nullptr);
    if (result < 0) {
        *error = ErrorText(result);
        return false;
    }
    const AVCodec* decoder = nullptr;
    // FFmpeg picks the stream it rates best, which need not be the first in the file, and gives
    // the decoder for it.
    media->stream = Ffmpeg().av_find_best_stream(media->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (media->stream < 0 || decoder == nullptr) {
        *error = "no video stream";
        return false;
    }
    const AVStream* stream = media->format->streams[media->stream];
    media->codec = Ffmpeg().avcodec_alloc_context3(decoder);
    media->packet = Ffmpeg().av_packet_alloc();
    media->frame = Ffmpeg().av_frame_alloc();
    if (media->codec == nullptr || media->packet == nullptr || media->frame == nullptr) {
        *error = "out of memory";
        return false;
    }
    result = Ffmpeg().avcodec_parameters_to_context(media->codec, stream->codecpar);
    if (result >= 0) result = Ffmpeg().avcodec_open2(media->codec, decoder, nullptr);
    if (result < 0) {
        *error = ErrorText(result);
        return false;
    }
    media->timeBase = stream->time_base;
    media->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return true;
}

// The sample rates a play queue takes.
constexpr int32_t kMinAudioRate = 8000;
constexpr int32_t kMaxAudioRate = 48000;

// The decoder and resampler of the file's first audio stream: its output
// rate, or 0 when there is no sound that opens (the clip then plays silent).
int32_t OpenAudio(VideoSessionMedia* media)
{
    const AVCodec* decoder = nullptr;
    // Naming the video stream makes FFmpeg prefer sound that belongs to the same programme.
    const int32_t index =
        Ffmpeg().av_find_best_stream(media->format, AVMEDIA_TYPE_AUDIO, -1, media->stream, &decoder, 0);
    if (index < 0 || decoder == nullptr) return 0;
    const AVStream* stream = media->format->streams[index];
    media->audioCodec = Ffmpeg().avcodec_alloc_context3(decoder);
    media->audioFrame = Ffmpeg().av_frame_alloc();
    if (media->audioCodec == nullptr || media->audioFrame == nullptr ||
        Ffmpeg().avcodec_parameters_to_context(media->audioCodec, stream->codecpar) < 0 ||
        Ffmpeg().avcodec_open2(media->audioCodec, decoder, nullptr) < 0 || media->audioCodec->sample_rate < 1) {
        // On failure audioCodec must be null again, because Seek and ReadPacket take a non-null
        // one to mean there is sound.
        Ffmpeg().avcodec_free_context(&media->audioCodec);
        Ffmpeg().av_frame_free(&media->audioFrame);
        return 0;
    }
    // 44100 Hz stays as it is, while 96000 Hz is resampled to 48000.
    const int32_t rate = std::clamp(media->audioCodec->sample_rate, kMinAudioRate, kMaxAudioRate);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (Ffmpeg().swr_alloc_set_opts2(&media->resampler, &stereo, AV_SAMPLE_FMT_S16, rate, &media->audioCodec->ch_layout,
                                     media->audioCodec->sample_fmt, media->audioCodec->sample_rate, 0, nullptr) < 0 ||
        Ffmpeg().swr_init(media->resampler) < 0) {
        Ffmpeg().swr_free(&media->resampler);
        Ffmpeg().avcodec_free_context(&media->audioCodec);
        Ffmpeg().av_frame_free(&media->audioFrame);
        return 0;
    }
    media->audioStream = index;
    media->audioTimeBase = stream->time_base;
    media->audioStartPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return rate;
}

// Bytes of one 16-bit stereo sample frame.
constexpr int32_t kAudioFrameBytes = 4;
// How far the decoded sound keeps ahead of the clock while a frame waits.
constexpr int64_t kAudioLeadUs = 300000;
// Video packets read ahead for the sound's sake, at most.
constexpr size_t kMaxVideoPacketsAhead = 256;

}  // namespace

std::unique_ptr<VideoSession> VideoSession::Open(const char* path, VideoSessionSink* sink, std::string* error)
{
    // Has to come first: everything below calls through the table this fills.
    if (Ffmpeg_Load(error) == nullptr) return nullptr;
    Ffmpeg().av_log_set_level(AV_LOG_QUIET);
    auto media = std::make_unique<VideoSessionMedia>();
    if (path == nullptr || !OpenMedia(media.get(), path, error)) return nullptr;
    std::unique_ptr<VideoSession> session(new VideoSession(sink));
    const AVCodecParameters* parameters = media->format->streams[media->stream]->codecpar;
    session->m_width = parameters->width;
    session->m_height = parameters->height;
    // The container's duration is in AV_TIME_BASE units, which are microseconds, so it needs no
    // conversion.
    if (media->format->duration != AV_NOPTS_VALUE && media->format->duration > 0)
        session->m_durationUs = media->format->duration;
    if (media->format->pb != nullptr && (media->format->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0)
        session->m_capabilities = kVideoCanSeek;
    session->m_audioRate = OpenAudio(media.get());
    session->m_media = std::move(media);
    // The thread starts last, when the media, size, duration and audio rate it reads are in place.
    // The raw pointer stays valid for it because the destructor joins the thread.
    session->m_thread = std::thread([raw = session.get()] { raw->Run(); });
    return session;
}

VideoSession::VideoSession(VideoSessionSink* sink) : m_sink(sink) {}

VideoSession::~VideoSession()
{
    // There is no thread if Open did not get as far as starting one. If the session has closed
    // already, this extra request stays unread and the join returns at once.
    if (m_thread.joinable()) {
        Post(Command::Close, -1);
        m_thread.join();
    }
    for (AVPacket* packet : m_videoPackets) Ffmpeg().av_packet_free(&packet);
}

// A position below zero means going on from where the clock stands, without a seek.
void VideoSession::Start(int64_t positionUs) { Post(Command::Start, positionUs); }
void VideoSession::Pause() { Post(Command::Pause, -1); }
void VideoSession::Close() { Post(Command::Close, -1); }

void VideoSession::Post(Command command, int64_t positionUs)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({command, positionUs});
    }
    // Notifies after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    m_wake.notify_all();
}

int64_t VideoSession::ClockUs() const
{
    std::lock_guard lock(m_mutex);
    // With a base of 2000000 and an anchor set 40000 microseconds ago the clock reads 2040000;
    // stopped, it reads the base, 2000000.
    return m_clockRunning ? m_clockBaseUs + (NowUs() - m_clockAnchorUs) : m_clockBaseUs;
}

uint32_t VideoSession::TakeAudio(std::vector<uint8_t>* out)
{
    std::lock_guard lock(m_mutex);
    // Appends to what the caller already has; a null out throws the pending sound away.
    if (out != nullptr) out->insert(out->end(), m_audioPending.begin(), m_audioPending.end());
    m_audioPending.clear();
    return m_audioEpoch;
}

void VideoSession::SetAudioPosition(uint32_t epoch, int64_t playedUs)
{
    std::lock_guard lock(m_mutex);
    // A report from before a seek would pull the clock back to the old place, and one that arrives
    // while the clock is stopped would move the position a pause has fixed.
    if (epoch != m_audioEpoch || !m_clockRunning) return;
    // An epoch begun at 5000000 with 250000 played puts the clock at 5250000, from where it runs
    // on until the next report. While nothing has been played, each report sets it back to the
    // epoch's start, so the picture waits for the sound.
    m_clockBaseUs = m_epochStartUs + playedUs;
    m_clockAnchorUs = NowUs();
}

void VideoSession::Run()
{
    m_sink->OnSessionEvent(VideoSessionEvent::CapabilitiesChanged, m_capabilities);
    for (;;) {
        Request request{};
        bool have = false;
        {
            std::unique_lock lock(m_mutex);
            const auto pending = [this] { return !m_requests.empty(); };
            // Not playing, the thread sleeps until a request comes; with a frame ready, until that
            // frame is due or a request comes; with neither, it goes straight on to decode.
            if (!m_playing) {
                m_wake.wait(lock, pending);
            } else if (m_frameReady) {
                // The steady time at which the clock reaches the frame.
                int64_t due = m_clockAnchorUs + (m_framePtsUs - m_clockBaseUs);
                // With sound, the clock moves by the queue's reports: look again soon.
                if (HasAudio()) due = std::min(due, NowUs() + 10000);
                // For an anchor of 1000000, a base of 0 and a frame at 40000, due is 1040000 on
                // the steady clock.
                m_wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(due)), pending);
            }
            if (!m_requests.empty()) {
                request = m_requests.front();
                m_requests.pop_front();
                have = true;
            }
        }
        // Requests go before frames: the loop starts over until the queue is empty, so a pause or
        // seek takes effect before another frame is shown.
        if (have) {
            if (!Handle(request)) return;
            continue;
        }
        if (!m_playing) continue;
        if (!m_frameReady) {
            const Decoded decoded = DecodeNext();
            if (decoded == Decoded::Failed) {
                Handle({Command::Pause, -2});
                continue;
            }
            // The end is presented when the clock reaches the duration.
            m_atEnd = decoded == Decoded::End;
            // Keeps the last frame on show for its full time: with that frame at 9960000 and a
            // duration of 10000000, the end comes at 10000000. A duration shorter than the last
            // frame's time is ignored.
            if (m_atEnd) m_framePtsUs = std::max(m_durationUs, m_framePtsUs);
            m_frameReady = true;
            continue;
        }
        // The wait can end before the frame is due, as it does every 10 ms with sound; that time
        // is used to decode more sound.
        if (m_framePtsUs > ClockUs()) {
            ReadAhead();
            continue;
        }
        m_frameReady = false;
        if (!m_atEnd) {
            // The sink gets a pointer into a buffer that the next Convert overwrites, so it must
            // be done with the bytes when it returns. The size leaves out the spare room at the
            // buffer's end.
            m_sink->OnSample(m_media->yuy2.data(), static_cast<int64_t>(m_media->stride) * m_media->height,
                             m_media->width, m_media->height, m_media->stride);
            continue;
        }
        Handle({Command::Pause, -3});
    }
}

// False once the session has closed. Internal pauses: -2 after a decoding
// failure (an error event), -3 at the end of the stream.
bool VideoSession::Handle(const Request& request)
{
    switch (request.command) {
    case Command::Start:
        // Done outside the lock: it may read the file and touches only what this thread owns, so
        // callers of ClockUs and TakeAudio need not wait for it.
        if (request.positionUs >= 0) Seek(request.positionUs);
        {
            std::lock_guard lock(m_mutex);
            if (request.positionUs >= 0) {
                m_clockBaseUs = request.positionUs;
                m_epochStartUs = request.positionUs;
                // Dropping the old sound and raising the epoch happen under one lock, so TakeAudio
                // cannot return old bytes under the new number.
                m_audioPending.clear();
                ++m_audioEpoch;
            }
            // A fresh anchor leaves the time spent paused out of the clock.
            m_clockAnchorUs = NowUs();
            m_clockRunning = true;
        }
        m_playing = true;
        m_sink->OnSessionEvent(VideoSessionEvent::Started, 0);
        return true;
    case Command::Pause: {
        // ClockUs locks m_mutex itself, so it is called before the lock is taken here.
        const int64_t now = ClockUs();
        {
            std::lock_guard lock(m_mutex);
            // At the end the clock stops no earlier than m_framePtsUs, which Run has raised to the
            // duration, so the position reads the full length.
            m_clockBaseUs = request.positionUs == -3 ? std::max(now, m_framePtsUs) : now;
            m_clockRunning = false;
        }
        m_playing = false;
        if (request.positionUs == -2)
            m_sink->OnSessionEvent(VideoSessionEvent::Error, -1);
        else if (request.positionUs == -3)
            m_sink->OnSessionEvent(VideoSessionEvent::EndOfPresentation, 0);
        else
            m_sink->OnSessionEvent(VideoSessionEvent::Paused, 0);
        return true;
    }
    case Command::Close:
        m_playing = false;
        {
            std::lock_guard lock(m_mutex);
            m_clockRunning = false;
        }
        // The last event a session sends: returning false ends Run and with it the thread.
        m_sink->OnSessionEvent(VideoSessionEvent::Closed, 0);
        return false;
    }
    return true;
}

void VideoSession::Seek(int64_t positionUs)
{
    VideoSessionMedia& media = *m_media;
    // In a 1/90000 time base with a startPts of 9000, 2000000 microseconds become 9000 + 180000 =
    // 189000.
    const int64_t target = media.startPts + Ffmpeg().av_rescale_q(positionUs, AV_TIME_BASE_Q, media.timeBase);
    // Aims at a key frame at or before the target, since decoding cannot begin between key frames.
    // m_skipBeforeUs then passes over what lies before the target.
    Ffmpeg().av_seek_frame(media.format, media.stream, target, AVSEEK_FLAG_BACKWARD);
    // Flushing drops frames held from the old position, and also lets a decoder that was drained
    // at the end of the file take packets again.
    Ffmpeg().avcodec_flush_buffers(media.codec);
    if (media.audioCodec != nullptr) Ffmpeg().avcodec_flush_buffers(media.audioCodec);
    // A second swr_init drops the samples the resampler still holds from the old position.
    if (media.resampler != nullptr) Ffmpeg().swr_init(media.resampler);
    for (AVPacket* packet : m_videoPackets) Ffmpeg().av_packet_free(&packet);
    m_videoPackets.clear();
    m_demuxEnd = false;
    m_audioFedUs = positionUs;
    // A frame decoded but not yet shown belongs to the old position and is dropped too.
    m_frameReady = false;
    m_atEnd = false;
    m_skipBeforeUs = positionUs;
}

VideoSession::Decoded VideoSession::DecodeNext()
{
    VideoSessionMedia& media = *m_media;
    for (;;) {
        int32_t result = Ffmpeg().avcodec_receive_frame(media.codec, media.frame);
        if (result == AVERROR_EOF) return Decoded::End;
        if (result == 0) {
            // A frame without a timestamp takes over the time of the one before it.
            const int64_t pts = media.frame->best_effort_timestamp;
            const int64_t ptsUs = pts == AV_NOPTS_VALUE
                                      ? m_framePtsUs
                                      : Ffmpeg().av_rescale_q(pts - media.startPts, media.timeBase, AV_TIME_BASE_Q);
            // Frames before a seek's target are decoded and passed over.
            if (ptsUs < m_skipBeforeUs && !(m_durationUs > 0 && m_skipBeforeUs >= m_durationUs)) {
                // For a target of 2000000 and a key frame at 1600000, frames 40000 apart, ten are
                // passed over here. A target at or past a known duration skips nothing, as
                // otherwise no frame would be left to show.
                Ffmpeg().av_frame_unref(media.frame);
                continue;
            }
            // The first frame kept ends the skipping for the sound as well, since DecodeAudio
            // tests the same field.
            m_skipBeforeUs = -1;
            m_framePtsUs = ptsUs;
            const bool converted = Convert();
            Ffmpeg().av_frame_unref(media.frame);
            if (!converted) return Decoded::Failed;
            return Decoded::Frame;
        }
        if (result != AVERROR(EAGAIN)) return Decoded::Failed;
        // Packets read ahead come earlier in the file than anything ReadPacket would return now,
        // so they must be used up first.
        if (!m_videoPackets.empty()) {
            AVPacket* ahead = m_videoPackets.front();
            m_videoPackets.pop_front();
            result = Ffmpeg().avcodec_send_packet(media.codec, ahead);
            Ffmpeg().av_packet_free(&ahead);
        } else if (!ReadPacket()) {
            // The end (or a read failure): drain what the decoder still holds.
            Ffmpeg().avcodec_send_packet(media.codec, nullptr);
            // Once the end is signalled, the next receive calls give the held frames one by one
            // and then AVERROR_EOF, which returns End.
            continue;
        } else {
            result = Ffmpeg().avcodec_send_packet(media.codec, media.packet);
            Ffmpeg().av_packet_unref(media.packet);
        }
        if (result < 0 && result != AVERROR(EAGAIN)) return Decoded::Failed;
    }
}

// True leaves a video packet in media.packet, which the caller must move out or unreference before
// the next read. Sound packets met on the way are decoded at once, and packets of other streams
// are dropped.
bool VideoSession::ReadPacket()
{
    VideoSessionMedia& media = *m_media;
    while (!m_demuxEnd) {
        if (Ffmpeg().av_read_frame(media.format, media.packet) < 0) {
            m_demuxEnd = true;
            break;
        }
        if (media.packet->stream_index == media.stream) return true;
        if (media.packet->stream_index == media.audioStream) DecodeAudio();
        Ffmpeg().av_packet_unref(media.packet);
    }
    // The sound decoder gives up what it still holds.
    if (media.audioCodec != nullptr) {
        // An unreferenced packet has null data, which DecodeAudio takes as the call to drain. On a
        // later call the decoder refuses a second drain, so no sound is added twice.
        Ffmpeg().av_packet_unref(media.packet);
        DecodeAudio();
    }
    return false;
}

void VideoSession::ReadAhead()
{
    if (!HasAudio()) return;
    VideoSessionMedia& media = *m_media;
    // With the clock at 5000000 and sound decoded up to 5200000 the lead is 200000, so reading
    // goes on until it reaches 300000. The packet limit bounds the memory used when the file has
    // long stretches without sound.
    while (!m_demuxEnd && m_videoPackets.size() < kMaxVideoPacketsAhead && m_audioFedUs - ClockUs() < kAudioLeadUs) {
        if (!ReadPacket()) return;
        AVPacket* ahead = Ffmpeg().av_packet_alloc();
        if (ahead == nullptr) {
            Ffmpeg().av_packet_unref(media.packet);
            return;
        }
        // Hands over the data without copying it and leaves media.packet blank for the next read.
        Ffmpeg().av_packet_move_ref(ahead, media.packet);
        m_videoPackets.push_back(ahead);
    }
}

// Sends the packet in media.packet (an empty one drains the decoder) and
// resamples every frame it gives; sound from before a seek's target is
// passed over.
void VideoSession::DecodeAudio()
{
    VideoSessionMedia& media = *m_media;
    if (Ffmpeg().avcodec_send_packet(media.audioCodec, media.packet->data != nullptr ? media.packet : nullptr) < 0)
        return;
    while (Ffmpeg().avcodec_receive_frame(media.audioCodec, media.audioFrame) == 0) {
        AVFrame* frame = media.audioFrame;
        const int64_t pts = frame->best_effort_timestamp;
        const int64_t startUs = pts == AV_NOPTS_VALUE ? m_audioFedUs
                                                      : Ffmpeg().av_rescale_q(pts - media.audioStartPts,
                                                                              media.audioTimeBase, AV_TIME_BASE_Q);
        // 1024 samples at 48000 Hz last 21333 microseconds.
        const int64_t endUs =
            startUs + static_cast<int64_t>(frame->nb_samples) * 1000000 / media.audioCodec->sample_rate;
        // Only sound that ends by the target is dropped; a frame that spans the target is kept
        // whole.
        if (m_skipBeforeUs >= 0 && endUs <= m_skipBeforeUs) {
            Ffmpeg().av_frame_unref(frame);
            continue;
        }
        // This is an upper bound that counts samples the resampler still holds, so fewer may come
        // out; below, only the frames really made are appended.
        const int32_t room = Ffmpeg().swr_get_out_samples(media.resampler, frame->nb_samples);
        if (room > 0) media.resampled.resize(static_cast<size_t>(room) * kAudioFrameBytes);
        uint8_t* out[1] = {media.resampled.data()};
        const int32_t made =
            room > 0 ? Ffmpeg().swr_convert(media.resampler, out, room,
                                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples)
                     : 0;
        Ffmpeg().av_frame_unref(frame);
        m_audioFedUs = std::max(m_audioFedUs, endUs);
        if (made <= 0) continue;
        // The lock is taken only for the append, so TakeAudio does not wait for decoding or
        // resampling.
        std::lock_guard lock(m_mutex);
        m_audioPending.insert(m_audioPending.end(), media.resampled.begin(),
                              media.resampled.begin() + static_cast<ptrdiff_t>(made) * kAudioFrameBytes);
    }
}

bool VideoSession::Convert()
{
    VideoSessionMedia& media = *m_media;
    const AVFrame* frame = media.frame;
    if (frame->width < 1 || frame->height < 1) return false;
    // The scaler is reused while size and pixel format stay the same and remade when they change.
    // The size comes from the frame itself, so a change in mid-stream is followed; the picture is
    // not scaled, only its format changes.
    media.scaler = Ffmpeg().sws_getCachedContext(media.scaler, frame->width, frame->height,
                                                 static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                                 AV_PIX_FMT_YUYV422, SWS_POINT, nullptr, nullptr, nullptr);
    if (media.scaler == nullptr) return false;
    media.width = frame->width;
    media.height = frame->height;
    // YUYV422 packs two pixels into four bytes, so a row of 1920 pixels takes 3840.
    media.stride = 2 * frame->width;
    // Room past the last row for a converter that writes whole groups.
    media.yuy2.resize(static_cast<size_t>(media.stride) * media.height + 64);
    // A packed format has a single plane; the other entries stay empty.
    uint8_t* planes[4] = {media.yuy2.data(), nullptr, nullptr, nullptr};
    const int32_t strides[4] = {media.stride, 0, 0, 0};
    // sws_scale returns the number of rows written, so zero or less counts as a failure.
    return Ffmpeg().sws_scale(media.scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
}
