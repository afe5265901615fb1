// Compares the sound a driver run wrote (--audio-out) with a golden render
// kept as text: the RMS of each channel over blocks of frames.
//
//     audio-compare ACTUAL.wav GOLDEN.txt [TOLERANCE]   compare
//     audio-compare --write ACTUAL.wav GOLDEN.txt       write the golden
//     audio-compare --print ACTUAL.wav                  print the blocks
//
// The golden's lines after its '#' comments are "block left right", RMS on
// a full scale of 1. The render matches when it has as many blocks and no
// block's RMS differs from the golden's by more than TOLERANCE (default
// 0.002, some -54 dB). Exit status 0 on a match, 1 on a difference (each
// differing block printed), 2 when a file cannot be read or written.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// 10 frames of the fixed 60 Hz clock at 48 kHz.
constexpr uint32_t kBlockFrames = 8000;
constexpr double kDefaultTolerance = 0.002;

struct BlockRms {
    double left = 0.0;
    double right = 0.0;
};

uint32_t Word(const uint8_t* at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

// A 16-bit stereo PCM WAV file, read as its interleaved samples.
bool ReadWav(const char* path, std::vector<int16_t>* samples)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t length = Word(bytes.data() + at + 4, 4);
        if (length > bytes.size() - at - 8) return false;
        const uint8_t* body = bytes.data() + at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            if (length < 16 || Word(body, 2) != 1 || Word(body + 2, 2) != 2 || Word(body + 14, 2) != 16) return false;
            format = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!format) return false;
            samples->resize(length / 2);
            for (size_t i = 0; i < samples->size(); ++i) (*samples)[i] = static_cast<int16_t>(Word(body + 2 * i, 2));
            return true;
        }
        at += 8 + length + (length & 1);
    }
    return false;
}

std::vector<BlockRms> Blocks(const std::vector<int16_t>& samples)
{
    std::vector<BlockRms> blocks;
    const size_t frames = samples.size() / 2;
    for (size_t start = 0; start < frames; start += kBlockFrames) {
        const size_t end = start + kBlockFrames < frames ? start + kBlockFrames : frames;
        double left = 0.0, right = 0.0;
        for (size_t f = start; f < end; ++f) {
            const double l = samples[2 * f] / 32768.0, r = samples[2 * f + 1] / 32768.0;
            left += l * l;
            right += r * r;
        }
        const auto count = static_cast<double>(end - start);
        blocks.push_back({std::sqrt(left / count), std::sqrt(right / count)});
    }
    return blocks;
}

void Print(std::FILE* out, const std::vector<BlockRms>& blocks)
{
    std::fprintf(out, "# RMS of the left and right channel, %u frames a block\n", kBlockFrames);
    for (size_t i = 0; i < blocks.size(); ++i) std::fprintf(out, "%zu %.5f %.5f\n", i, blocks[i].left, blocks[i].right);
}

bool ReadGolden(const char* path, std::vector<BlockRms>* blocks)
{
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    char line[256];
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, file) != nullptr) {
        if (line[0] == '#' || line[0] == '\n') continue;
        size_t index = 0;
        BlockRms block;
        ok = std::sscanf(line, "%zu %lf %lf", &index, &block.left, &block.right) == 3 && index == blocks->size();
        blocks->push_back(block);
    }
    std::fclose(file);
    return ok;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: audio-compare ACTUAL.wav GOLDEN.txt [TOLERANCE]\n"
                 "       audio-compare --write ACTUAL.wav GOLDEN.txt\n"
                 "       audio-compare --print ACTUAL.wav\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool write = argc == 4 && std::strcmp(argv[1], "--write") == 0;
    const bool print = argc == 3 && std::strcmp(argv[1], "--print") == 0;
    if (!write && !print && (argc < 3 || argc > 4 || argv[1][0] == '-')) return Usage();
    const char* actualPath = write || print ? argv[2] : argv[1];
    std::vector<int16_t> samples;
    if (!ReadWav(actualPath, &samples)) {
        std::fprintf(stderr, "audio-compare: %s is not a readable 16-bit stereo WAV file\n", actualPath);
        return 2;
    }
    const std::vector<BlockRms> actual = Blocks(samples);
    if (print) {
        Print(stdout, actual);
        return 0;
    }
    const char* goldenPath = write ? argv[3] : argv[2];
    if (write) {
        std::FILE* out = std::fopen(goldenPath, "w");
        if (out == nullptr) return 2;
        Print(out, actual);
        return std::fclose(out) == 0 ? 0 : 2;
    }
    double tolerance = kDefaultTolerance;
    if (argc == 4) {
        char* end = nullptr;
        tolerance = std::strtod(argv[3], &end);
        if (*end != '\0' || !(tolerance >= 0.0)) return Usage();
    }
    std::vector<BlockRms> golden;
    if (!ReadGolden(goldenPath, &golden)) {
        std::fprintf(stderr, "audio-compare: %s is not a readable RMS golden\n", goldenPath);
        return 2;
    }
    if (golden.size() != actual.size()) {
        std::printf("%zu blocks, the golden has %zu\n", actual.size(), golden.size());
        return 1;
    }
    int differing = 0;
    double widest = 0.0;
    for (size_t i = 0; i < actual.size(); ++i) {
        const double left = std::fabs(actual[i].left - golden[i].left);
        const double right = std::fabs(actual[i].right - golden[i].right);
        widest = std::fmax(widest, std::fmax(left, right));
        if (left <= tolerance && right <= tolerance) continue;
        ++differing;
        std::printf("block %zu: %.5f %.5f, the golden %.5f %.5f\n", i, actual[i].left, actual[i].right, golden[i].left,
                    golden[i].right);
    }
    std::printf("%zu blocks, %d beyond %.5f, the widest difference %.5f\n", actual.size(), differing, tolerance,
                widest);
    return differing == 0 ? 0 : 1;
}
