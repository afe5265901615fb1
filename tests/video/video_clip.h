// Clips the video tests play, encoded here with libavcodec: FFV1 (lossless)
// in Matroska, 4:2:2 planes, so each decoded frame holds exactly the YUV
// values written. Frame 0 shows four bars, each a whole number of pixel
// pairs: white, black, red, green; later frames darken the white bar by one
// step a frame.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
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

// Writes the clip; false when any step fails. The width is a multiple of 8.
inline bool Write(const std::string& path, int32_t width, int32_t height, int32_t frames, int32_t fps)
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
    }
    ok = ok && avcodec_send_frame(codec, nullptr) >= 0 && Drain(codec, format, stream, packet);
    ok = ok && av_write_trailer(format) >= 0;
    if (format->pb != nullptr) avio_closep(&format->pb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_free_context(format);
    return ok;
}

}  // namespace video_clip
