// FFmpeg's libraries, loaded the first time a video opens rather than at
// start-up. With what they pull in they are most of the runner's shared
// libraries (some hundred of them), whose loading would cost every start of
// every game time and resident memory whether it plays a video or not.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// The functions the video player calls, each as FFmpeg declares it.
#define FFMPEG_FUNCTIONS(X)          \
    X(av_find_best_stream)           \
    X(av_frame_alloc)                \
    X(av_frame_free)                 \
    X(av_frame_unref)                \
    X(av_log_set_level)              \
    X(av_packet_alloc)               \
    X(av_packet_free)                \
    X(av_packet_move_ref)            \
    X(av_packet_unref)               \
    X(av_read_frame)                 \
    X(av_rescale_q)                  \
    X(av_seek_frame)                 \
    X(av_strerror)                   \
    X(avcodec_alloc_context3)        \
    X(avcodec_flush_buffers)         \
    X(avcodec_free_context)          \
    X(avcodec_open2)                 \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame)         \
    X(avcodec_send_packet)           \
    X(avformat_close_input)          \
    X(avformat_find_stream_info)     \
    X(avformat_open_input)           \
    X(swr_alloc_set_opts2)           \
    X(swr_convert)                   \
    X(swr_free)                      \
    X(swr_get_out_samples)           \
    X(swr_init)                      \
    X(sws_freeContext)               \
    X(sws_getCachedContext)          \
    X(sws_scale)

struct FfmpegLibrary {
#define FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    FFMPEG_FUNCTIONS(FFMPEG_MEMBER)
#undef FFMPEG_MEMBER
};

// Loads the libraries once (later calls return the same answer): the
// functions, or null with the reason in *error where a library or a
// function is missing.
const FfmpegLibrary* Ffmpeg_Load(std::string* error);
// The loaded functions; only after Ffmpeg_Load has returned them.
const FfmpegLibrary& Ffmpeg();
