// The test driver: runs the runner on a game-data file for a number of frames
// on a fixed clock, with one game's compiled code linked in (drive_game.h):
// the demo game in `drive`, Corvellan in `drive-corvellan`, a two-player
// rollback sync test in `drive-rollback`.
//
//     drive -game FILE --frames N [--playback FILE] [--png OUT] [--audio-out WAV] [--headless] [--bytecode]
//           [--debug] [--wallpaper] [--soak SEED --soak-rooms A,B,... --soak-visit N]
//     drive --write-<name> OUT      writes one of the game's data files
//
// The clock stands still while a frame runs and moves only when the runner
// waits, by exactly the time it asks for, so every frame lasts one period
// of the game speed whatever the machine does. With --bytecode no compiled
// code is linked, and the file's bytecode runs; --debug starts the runner
// with -debug, --wallpaper in live-wallpaper mode (-wallpaper).
//
// With --audio-out the runner opens no audio device: each time the clock
// moves, the driver pulls from the runner's mixer exactly the frames that
// time holds (the remainder carried to the next wait) and writes them to a
// 16-bit stereo WAV file, so the sound of a run depends on its frames alone.
//
// With --soak the driver feeds random input from the seed every frame and
// walks the rooms named, N frames in each, checking that the heap and the
// runner's counts stay flat (soak.h); a run that grows fails.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/window/game_window.h"
#include "runner/audio/audio.h"
#include "runner/core/command_line.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/frame_image.h"
#include "runner/gfx/gr_present.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"
#include "tools/drive/drive_game.h"
#include "tools/drive/soak.h"
#include "tools/drive/wav_writer.h"

namespace {

int64_t s_time = 0;
int64_t FixedNow() { return s_time; }
int64_t FixedNowNanoseconds() { return s_time * 1000; }

WavWriter* s_audioOut = nullptr;
// Output frames the clock has reached so far, pulled or not.
int64_t s_audioFrames = 0;
std::vector<int16_t> s_audioBlock;

// The frames from the last pull to the clock's time, mixed and written.
void PullAudio()
{
    const uint32_t rate = Audio_PulledOutputRate();
    if (rate == 0) return;
    const int64_t reached = s_time * rate / 1000000;
    const auto frames = static_cast<uint32_t>(reached - s_audioFrames);
    s_audioFrames = reached;
    if (frames == 0) return;
    s_audioBlock.resize(static_cast<size_t>(frames) * 2);
    if (Audio_PullOutput(s_audioBlock.data(), frames)) s_audioOut->Write(s_audioBlock.data(), frames, rate);
}

void FixedWait(int64_t microseconds)
{
    Soak_Frame();
    if (microseconds <= 0) return;
    s_time += microseconds;
    if (s_audioOut != nullptr) PullAudio();
}

std::string s_pngTarget;
const char* s_pngPath = nullptr;
bool s_pngFailed = false;

bool s_soak = false;
int s_soakStatus = 0;

void CaptureLastFrame()
{
    if (s_soak) s_soakStatus = Soak_Finish();
    if (s_pngPath == nullptr) return;
    if (!GR_SaveFrameImage(s_pngPath)) {
        std::fprintf(stderr, "drive: no image written to %s\n", s_pngPath);
        s_pngFailed = true;
    }
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: %s -game FILE --frames N [--playback FILE] [--png OUT] [--audio-out WAV] [--headless] "
                 "[--bytecode] [--debug] [--wallpaper] [--soak SEED --soak-rooms A,B,... --soak-visit N]\n",
                 kDriveGame.program);
    for (const DriveGameWriter& writer : kDriveGame.writers)
        if (writer.option != nullptr) std::fprintf(stderr, "       %s %s OUT\n", kDriveGame.program, writer.option);
    return 2;
}

int WriteGameData(const char* path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::fprintf(stderr, "drive: cannot write %s\n", path);
        if (file != nullptr) std::fclose(file);
        return 1;
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

// A whole decimal number from 1 to INT32_MAX, digits only: "5x", "2.9", "+3",
// " 4" and numbers that overflow are refused rather than read in part.
bool ParseFrameCount(const char* text, long* frames)
{
    if (text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno == ERANGE || *end != '\0' || value < 1 || value > INT32_MAX) return false;
    *frames = value;
    return true;
}

// The image goes where the target names: a symbolic link is followed to the
// file it names (the image replaces that file, the link stays), and a target
// that is not a regular file (a device, a named pipe, a folder) is refused,
// since the image is written beside it and renamed over it.
bool ResolvePngTarget(const char* path, std::string* resolved)
{
    struct stat status {};
    if (lstat(path, &status) != 0) {
        if (errno != ENOENT) {
            std::fprintf(stderr, "drive: --png %s: %s\n", path, std::strerror(errno));
            return false;
        }
        *resolved = path;
        return true;
    }
    if (S_ISLNK(status.st_mode)) {
        char* target = realpath(path, nullptr);
        if (target == nullptr) {
            std::fprintf(stderr, "drive: --png %s is a link to no file\n", path);
            return false;
        }
        *resolved = target;
        std::free(target);
        if (stat(resolved->c_str(), &status) != 0) return false;
    }
    if (!S_ISREG(status.st_mode)) {
        std::fprintf(stderr, "drive: --png %s is not a regular file; the image is only written to one\n", path);
        return false;
    }
    if (resolved->empty()) *resolved = path;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* game = nullptr;
    const char* playback = nullptr;
    long frames = 1;
    bool headless = false;
    bool bytecode = false;
    bool debug = false;
    bool wallpaper = false;
    const char* audioOut = nullptr;
    SoakSettings soak;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        for (const DriveGameWriter& writer : kDriveGame.writers)
            if (writer.option != nullptr && std::strcmp(argv[i], writer.option) == 0 && hasValue)
                return WriteGameData(argv[i + 1], writer.write());
        if (std::strcmp(argv[i], "-game") == 0 && hasValue) {
            game = argv[++i];
        } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            if (!ParseFrameCount(argv[++i], &frames)) {
                std::fprintf(stderr, "drive: --frames takes a whole number from 1 to %d, not \"%s\"\n", INT32_MAX,
                             argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--playback") == 0 && hasValue) {
            playback = argv[++i];
        } else if (std::strcmp(argv[i], "--png") == 0 && hasValue) {
            if (!ResolvePngTarget(argv[++i], &s_pngTarget)) return 2;
            s_pngPath = s_pngTarget.c_str();
        } else if (std::strcmp(argv[i], "--audio-out") == 0 && hasValue) {
            audioOut = argv[++i];
        } else if (std::strcmp(argv[i], "--soak") == 0 && hasValue) {
            long seed = 0;
            if (!ParseFrameCount(argv[++i], &seed)) {
                std::fprintf(stderr, "drive: --soak takes a seed from 1 to %d, not \"%s\"\n", INT32_MAX, argv[i]);
                return 2;
            }
            soak.seed = static_cast<uint32_t>(seed);
        } else if (std::strcmp(argv[i], "--soak-rooms") == 0 && hasValue) {
            if (!Soak_ParseRooms(argv[++i], &soak.rooms)) return 2;
        } else if (std::strcmp(argv[i], "--soak-visit") == 0 && hasValue) {
            long visit = 0;
            if (!ParseFrameCount(argv[++i], &visit)) {
                std::fprintf(stderr, "drive: --soak-visit takes a frame count from 1 to %d, not \"%s\"\n", INT32_MAX,
                             argv[i]);
                return 2;
            }
            soak.visit = static_cast<int32_t>(visit);
        } else if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--bytecode") == 0) {
            bytecode = true;
        } else if (std::strcmp(argv[i], "--debug") == 0) {
            debug = true;
        } else if (std::strcmp(argv[i], "--wallpaper") == 0) {
            wallpaper = true;
        } else {
            return Usage();
        }
    }
    if (game == nullptr || frames < 1) return Usage();
    s_soak = soak.seed != 0 || !soak.rooms.empty() || soak.visit != 0;
    if (s_soak && (soak.seed == 0 || soak.rooms.empty() || soak.visit == 0)) {
        std::fprintf(stderr, "drive: a soak takes --soak, --soak-rooms and --soak-visit together\n");
        return 2;
    }

    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    // Room for a 1280 x 720 window and its caption on the offscreen display.
    Desktop_SetOffscreenDisplaySize(1920, 1080);
    // -debug counts only before the game is named.
    std::string line = Quoted(argv[0]) + (debug ? " -debug" : "") + " -game " + Quoted(game);
    if (playback != nullptr) line += " -playback " + Quoted(playback);
    if (headless) line += " -headless";
    if (wallpaper) line += " -wallpaper";
    Runner_SetCommandLine(line.c_str());
    if (!bytecode) Runner_SetGameLink(kDriveGame.link);

    static const TickClock kFixedClock{FixedNow, FixedWait};
    Tick_SetClock(&kFixedClock);
    // The overlay's timing bars read the same clock, so that neither what it
    // shows nor the real frame rate a game reads hangs on the machine.
    DebugOverlay_SetTimerClock(FixedNow);
    WavWriter audio;
    if (audioOut != nullptr) {
        if (!audio.Open(audioOut)) {
            std::fprintf(stderr, "drive: --audio-out %s: %s\n", audioOut, std::strerror(errno));
            return 2;
        }
        s_audioOut = &audio;
        Audio_SetPulledOutput(FixedNowNanoseconds);
    }
    GR_SetTimingMethod(TIMING_SLEEP);
    g_RunnerDrive.frameLimit = static_cast<uint64_t>(frames);
    g_RunnerDrive.afterMainLoop = CaptureLastFrame;
    g_RunnerProcessEndsAfterRun = true;
    if (s_soak) Soak_Start(soak);

    const int32_t status = RunnerMain();
    std::printf("drive: %llu frames\n", static_cast<unsigned long long>(g_TickCount));
    if (s_audioOut != nullptr) {
        s_audioOut = nullptr;
        if (!audio.Close()) {
            std::fprintf(stderr, "drive: the sound was not written to %s\n", audioOut);
            return 1;
        }
    }
    // An image asked for and not written fails the run, so no caller takes
    // an old or missing file for this run's frame.
    return status != 0 ? status : (s_pngFailed || s_soakStatus != 0 ? 1 : 0);
}
