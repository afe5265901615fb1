// Writes the Ogg Vorbis files the audio tests and benchmarks decode, made
// here with the encoder so that none is kept in the repository:
//   make_ogg_fixtures <folder>
// Each file is a sine at half scale: tone_<channels>ch_<rate>_<frames>.ogg;
// steps_<channels>ch_<rate>_<frames>.ogg climbs a step each quarter of its
// length (220, 330, 440 and 550 Hz) at 0.4 of full scale, for the
// showcase's stream (its loop points keep the middle two steps).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

namespace {

struct Fixture {
    int channels;
    long rate;
    int frames;
    bool steps = false;
};

// The files the tests name; keep tests/audio/ogg_fixtures.h in step.
constexpr Fixture kFixtures[] = {
    {1, 8000, 800},     {1, 22050, 11025},  {2, 44100, 22050}, {1, 44100, 132300},
    {1, 48000, 48000},  {1, 44100, 44100},  {1, 44100, 88200}, {2, 44100, 441000},
    {1, 44100, 44100, true},
};

// The sample at frame i: the phase is carried across the steps, so that
// the tone changes pitch without a click.
float Sample(const Fixture& fixture, int i, double* phase)
{
    if (!fixture.steps)
        return 0.5f *
               static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / static_cast<double>(fixture.rate)));
    static constexpr double kPitches[] = {220.0, 330.0, 440.0, 550.0};
    *phase += 2.0 * std::numbers::pi * kPitches[static_cast<int64_t>(i) * 4 / fixture.frames] /
              static_cast<double>(fixture.rate);
    return 0.4f * static_cast<float>(std::sin(*phase));
}

bool Encode(const Fixture& fixture, std::FILE* file)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, fixture.channels, fixture.rate, 0.4f) != 0) return false;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    bool ok = true;
    auto write = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
                       static_cast<size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) ==
                       static_cast<size_t>(page.body_len);
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) write(page);
    bool ended = false;
    int written = 0;
    double phase = 0.0;
    while (!ended) {
        const int count = std::min(1024, fixture.frames - written);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i) {
                const float sample = Sample(fixture, written + i, &phase);
                for (int c = 0; c < fixture.channels; ++c) buffer[c][i] = sample;
            }
            written += count;
        }
        vorbis_analysis_wrote(&dsp, count > 0 ? count : 0);
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    write(page);
                    if (ogg_page_eos(&page) != 0) ended = true;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ogg_fixtures <folder>\n");
        return 2;
    }
    for (const Fixture& fixture : kFixtures) {
        const std::string path = std::string(argv[1]) + (fixture.steps ? "/steps_" : "/tone_") +
                                 std::to_string(fixture.channels) + "ch_" + std::to_string(fixture.rate) + "_" +
                                 std::to_string(fixture.frames) + ".ogg";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || !Encode(fixture, file) || std::fclose(file) != 0) {
            std::fprintf(stderr, "make_ogg_fixtures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
