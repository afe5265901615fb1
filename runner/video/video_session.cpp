#include "runner/video/video_session.h"

#include <algorithm>
#include <chrono>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

struct VideoSessionMedia {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int32_t stream = -1;
    AVRational timeBase{1, 1};
    int64_t startPts = 0;
    // The newest frame as YUY2, stride bytes a row.
    std::vector<uint8_t> yuy2;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;

    VideoSessionMedia() = default;
    VideoSessionMedia(const VideoSessionMedia&) = delete;
    VideoSessionMedia& operator=(const VideoSessionMedia&) = delete;
    ~VideoSessionMedia()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

namespace {

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string ErrorText(int32_t code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The demuxer and decoder of the file's first video stream; false with the
// reason when there is none that opens.
bool OpenMedia(VideoSessionMedia* media, const char* path, std::string* error)
{
    int32_t result = avformat_open_input(&media->format, path, nullptr, nullptr);
    if (result >= 0) result = avformat_find_stream_info(media->format, nullptr);
    if (result < 0) {
        *error = ErrorText(result);
        return false;
    }
    const AVCodec* decoder = nullptr;
    media->stream = av_find_best_stream(media->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (media->stream < 0 || decoder == nullptr) {
        *error = "no video stream";
        return false;
    }
    const AVStream* stream = media->format->streams[media->stream];
    media->codec = avcodec_alloc_context3(decoder);
    media->packet = av_packet_alloc();
    media->frame = av_frame_alloc();
    if (media->codec == nullptr || media->packet == nullptr || media->frame == nullptr) {
        *error = "out of memory";
        return false;
    }
    result = avcodec_parameters_to_context(media->codec, stream->codecpar);
    if (result >= 0) result = avcodec_open2(media->codec, decoder, nullptr);
    if (result < 0) {
        *error = ErrorText(result);
        return false;
    }
    media->timeBase = stream->time_base;
    media->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return true;
}

}  // namespace

std::unique_ptr<VideoSession> VideoSession::Open(const char* path, VideoSessionSink* sink, std::string* error)
{
    av_log_set_level(AV_LOG_QUIET);
    auto media = std::make_unique<VideoSessionMedia>();
    if (path == nullptr || !OpenMedia(media.get(), path, error)) return nullptr;
    std::unique_ptr<VideoSession> session(new VideoSession(sink));
    const AVCodecParameters* parameters = media->format->streams[media->stream]->codecpar;
    session->m_width = parameters->width;
    session->m_height = parameters->height;
    if (media->format->duration != AV_NOPTS_VALUE && media->format->duration > 0)
        session->m_durationUs = media->format->duration;
    if (media->format->pb != nullptr && (media->format->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0)
        session->m_capabilities = kVideoCanSeek;
    session->m_media = std::move(media);
    session->m_thread = std::thread([raw = session.get()] { raw->Run(); });
    return session;
}

VideoSession::VideoSession(VideoSessionSink* sink) : m_sink(sink) {}

VideoSession::~VideoSession()
{
    if (m_thread.joinable()) {
        Post(Command::Close, -1);
        m_thread.join();
    }
}

void VideoSession::Start(int64_t positionUs) { Post(Command::Start, positionUs); }
void VideoSession::Pause() { Post(Command::Pause, -1); }
void VideoSession::Close() { Post(Command::Close, -1); }

void VideoSession::Post(Command command, int64_t positionUs)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({command, positionUs});
    }
    m_wake.notify_all();
}

int64_t VideoSession::ClockUs() const
{
    std::lock_guard lock(m_mutex);
    return m_clockRunning ? m_clockBaseUs + (NowUs() - m_clockAnchorUs) : m_clockBaseUs;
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
            if (!m_playing) {
                m_wake.wait(lock, pending);
            } else if (m_frameReady) {
                // The steady time at which the clock reaches the frame.
                const int64_t due = m_clockAnchorUs + (m_framePtsUs - m_clockBaseUs);
                m_wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(due)),
                                  pending);
            }
            if (!m_requests.empty()) {
                request = m_requests.front();
                m_requests.pop_front();
                have = true;
            }
        }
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
            if (m_atEnd) m_framePtsUs = std::max(m_durationUs, m_framePtsUs);
            m_frameReady = true;
            continue;
        }
        if (m_framePtsUs > ClockUs()) continue;
        m_frameReady = false;
        if (!m_atEnd) {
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
        if (request.positionUs >= 0) Seek(request.positionUs);
        {
            std::lock_guard lock(m_mutex);
            if (request.positionUs >= 0) m_clockBaseUs = request.positionUs;
            m_clockAnchorUs = NowUs();
            m_clockRunning = true;
        }
        m_playing = true;
        m_sink->OnSessionEvent(VideoSessionEvent::Started, 0);
        return true;
    case Command::Pause: {
        const int64_t now = ClockUs();
        {
            std::lock_guard lock(m_mutex);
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
        m_sink->OnSessionEvent(VideoSessionEvent::Closed, 0);
        return false;
    }
    return true;
}

void VideoSession::Seek(int64_t positionUs)
{
    VideoSessionMedia& media = *m_media;
    const int64_t target = media.startPts + av_rescale_q(positionUs, AV_TIME_BASE_Q, media.timeBase);
    av_seek_frame(media.format, media.stream, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(media.codec);
    m_frameReady = false;
    m_atEnd = false;
    m_skipBeforeUs = positionUs;
}

VideoSession::Decoded VideoSession::DecodeNext()
{
    VideoSessionMedia& media = *m_media;
    for (;;) {
        int32_t result = avcodec_receive_frame(media.codec, media.frame);
        if (result == AVERROR_EOF) return Decoded::End;
        if (result == 0) {
            const int64_t pts = media.frame->best_effort_timestamp;
            const int64_t ptsUs =
                pts == AV_NOPTS_VALUE ? m_framePtsUs : av_rescale_q(pts - media.startPts, media.timeBase, AV_TIME_BASE_Q);
            // Frames before a seek's target are decoded and passed over.
            if (ptsUs < m_skipBeforeUs && !(m_durationUs > 0 && m_skipBeforeUs >= m_durationUs)) {
                av_frame_unref(media.frame);
                continue;
            }
            m_skipBeforeUs = -1;
            m_framePtsUs = ptsUs;
            const bool converted = Convert();
            av_frame_unref(media.frame);
            if (!converted) return Decoded::Failed;
            return Decoded::Frame;
        }
        if (result != AVERROR(EAGAIN)) return Decoded::Failed;
        result = av_read_frame(media.format, media.packet);
        if (result < 0) {
            // The end (or a read failure): drain what the decoder still holds.
            avcodec_send_packet(media.codec, nullptr);
            continue;
        }
        if (media.packet->stream_index == media.stream) result = avcodec_send_packet(media.codec, media.packet);
        av_packet_unref(media.packet);
        if (result < 0 && result != AVERROR(EAGAIN)) return Decoded::Failed;
    }
}

bool VideoSession::Convert()
{
    VideoSessionMedia& media = *m_media;
    const AVFrame* frame = media.frame;
    if (frame->width < 1 || frame->height < 1) return false;
    media.scaler = sws_getCachedContext(media.scaler, frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                        AV_PIX_FMT_YUYV422, SWS_POINT, nullptr, nullptr, nullptr);
    if (media.scaler == nullptr) return false;
    media.width = frame->width;
    media.height = frame->height;
    media.stride = 2 * frame->width;
    // Room past the last row for a converter that writes whole groups.
    media.yuy2.resize(static_cast<size_t>(media.stride) * media.height + 64);
    uint8_t* planes[4] = {media.yuy2.data(), nullptr, nullptr, nullptr};
    const int32_t strides[4] = {media.stride, 0, 0, 0};
    return sws_scale(media.scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
}
