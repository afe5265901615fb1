// Clips the video tests play, encoded here with libavcodec: FFV1 (lossless)
// in Matroska, 4:2:2 planes, so each decoded frame holds exactly the YUV
// values written. Frame 0 shows four bars, each a whole number of pixel
// pairs: white, black, red, green; later frames darken the white bar by one
// step a frame. A clip may carry sound as well: 16-bit mono PCM, each
// sample at kSoundLevel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace video_clip {

struct Yuv {
    uint8_t y, u, v;
};
constexpr Yuv kBars[4] = {{235, 128, 128}, {16, 128, 128}, {82, 90, 240}, {145, 54, 34}};

inline void Fill(AVFrame* frame, int32_t index)
{
    for (int32_t row = 0; row < frame->height; ++row) {
        for (int32_t x = 0; x < frame->width; ++x) {
            const int32_t bar = std::min(3, x * 4 / frame->width);
            Yuv colour = kBars[bar];
            if (bar == 0) colour.y = static_cast<uint8_t>(colour.y - index);
            frame->data[0][row * frame->linesize[0] + x] = colour.y;
            if (x % 2 == 0) {
                frame->data[1][row * frame->linesize[1] + x / 2] = colour.u;
                frame->data[2][row * frame->linesize[2] + x / 2] = colour.v;
            }
        }
    }
}

inline bool Drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet)
{
    for (;;) {
        const int result = avcodec_receive_packet(codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
}

constexpr int16_t kSoundLevel = 8000;

// The sound's encoder and stream (PCM, whole frame's worth of samples per
// packet); null codec when it cannot be made.
struct Sound {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    int64_t written = 0;  // samples
};

inline bool AddSound(AVFormatContext* format, Sound* sound, int32_t rate)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    sound->stream = avformat_new_stream(format, nullptr);
    sound->codec = encoder != nullptr ? avcodec_alloc_context3(encoder) : nullptr;
    if (sound->stream == nullptr || sound->codec == nullptr) return false;
    sound->codec->sample_rate = rate;
    sound->codec->sample_fmt = AV_SAMPLE_FMT_S16;
    sound->codec->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    sound->codec->time_base = {1, rate};
    if (avcodec_open2(sound->codec, encoder, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(sound->stream->codecpar, sound->codec) < 0) return false;
    sound->stream->time_base = sound->codec->time_base;
    return true;
}

// The samples up to the end of video frame `index`.
inline bool WriteSound(AVFormatContext* format, Sound* sound, AVPacket* packet, int32_t index, int32_t fps)
{
    const int64_t until = static_cast<int64_t>(index + 1) * sound->codec->sample_rate / fps;
    const auto count = static_cast<int32_t>(until - sound->written);
    if (count <= 0) return true;
    AVFrame* frame = av_frame_alloc();
    bool ok = frame != nullptr;
    if (ok) {
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = sound->codec->sample_rate;
        frame->nb_samples = count;
        ok = av_channel_layout_copy(&frame->ch_layout, &sound->codec->ch_layout) >= 0 &&
             av_frame_get_buffer(frame, 0) >= 0;
    }
    if (ok) {
        std::fill_n(reinterpret_cast<int16_t*>(frame->data[0]), count, kSoundLevel);
        frame->pts = sound->written;
        sound->written = until;
        ok = avcodec_send_frame(sound->codec, frame) >= 0 && Drain(sound->codec, format, sound->stream, packet);
    }
    av_frame_free(&frame);
    return ok;
}

// Writes the clip; false when any step fails. The width is a multiple of 8.
// With soundRate above 0 the clip has sound at that rate.
inline bool Write(const std::string& path, int32_t width, int32_t height, int32_t frames, int32_t fps,
                  int32_t soundRate = 0)
{
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0) return false;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = encoder != nullptr ? avcodec_alloc_context3(encoder) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = stream != nullptr && codec != nullptr && packet != nullptr && frame != nullptr;
    if (ok) {
        codec->width = width;
        codec->height = height;
        codec->pix_fmt = AV_PIX_FMT_YUV422P;
        codec->time_base = {1, fps};
        codec->framerate = {fps, 1};
        if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(codec, encoder, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    }
    Sound sound;
    if (ok && soundRate > 0) ok = AddSound(format, &sound, soundRate);
    if (ok) {
        stream->time_base = codec->time_base;
        ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(format, nullptr) >= 0;
    }
    frame->format = AV_PIX_FMT_YUV422P;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    for (int32_t index = 0; ok && index < frames; ++index) {
        ok = av_frame_make_writable(frame) >= 0;
        Fill(frame, index);
        frame->pts = index;
        ok = ok && avcodec_send_frame(codec, frame) >= 0 && Drain(codec, format, stream, packet);
        if (sound.codec != nullptr) ok = ok && WriteSound(format, &sound, packet, index, fps);
    }
    if (sound.codec != nullptr)
        ok = ok && avcodec_send_frame(sound.codec, nullptr) >= 0 && Drain(sound.codec, format, sound.stream, packet);
    ok = ok && avcodec_send_frame(codec, nullptr) >= 0 && Drain(codec, format, stream, packet);
    ok = ok && av_write_trailer(format) >= 0;
    if (format->pb != nullptr) avio_closep(&format->pb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avcodec_free_context(&sound.codec);
    avformat_free_context(format);
    return ok;
}

}  // namespace video_clip
