// Linked into every fuzz target, so that an input runs the same way each
// time, in the fuzz stage's fixed runs and when a reproducer runs again:
// libFuzzer follows the coverage an input reaches, and anything a clock, a
// second thread or a random seed decides sends it elsewhere. The runner's
// microsecond clock moves by one at each reading (the collector's budget and
// its choice of generation, the job queue's share of a tick, all follow the
// work done), the collector frees objects on the main thread, and JSON
// objects hash their keys without the random seed json-c draws at its first
// table. The system's OpenGL driver, loaded with the first window, reads its
// configuration with expat, whose tables hash with a random salt too: the
// order in which it frees them would give the runner's objects other
// addresses, and so other places in the tables keyed by address. Its
// parsers are made here with a fixed salt (the program exports this
// XML_ParserCreate, which the driver then calls in place of expat's own).
// For the same reason SDL looks for game pads without udev, whose tables
// are keyed at random, and the random bytes the runner asks for (the names
// of the temporary files it writes through, a WebSocket key) are the same
// sequence in every run. The C library names the temporary folders it makes
// from the clock; here they take their names from a counter.
#include <dlfcn.h>
#include <errno.h>
#include <expat.h>
#include <json-c/linkhash.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/core/timing.h"

namespace {

std::atomic<int64_t> s_readings{0};

int64_t CountedClock() { return s_readings.fetch_add(1, std::memory_order_relaxed) + 1; }

const bool s_repeatable = [] {
    g_TimingSource = CountedClock;
    g_GCThreadWanted = false;
    json_global_set_string_hash(JSON_C_STR_HASH_PERLLIKE);
    setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
    return true;
}();

}  // namespace

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int)
{
    // splitmix64 over a counter.
    static std::atomic<uint64_t> s_state{0};
    auto* out = static_cast<unsigned char*>(buffer);
    for (size_t done = 0; done < length;) {
        uint64_t z = s_state.fetch_add(0x9E3779B97F4A7C15u, std::memory_order_relaxed) + 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        const size_t piece = length - done < sizeof z ? length - done : sizeof z;
        std::memcpy(out + done, &z, piece);
        done += piece;
    }
    return static_cast<ssize_t>(length);
}

extern "C" XML_Parser XML_ParserCreate(const XML_Char* encoding)
{
    using Create = XML_Parser (*)(const XML_Char*);
    static const auto expats = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "XML_ParserCreate"));
    XML_Parser parser = expats != nullptr ? expats(encoding) : nullptr;
    if (parser != nullptr) XML_SetHashSalt(parser, 1);
    return parser;
}

extern "C" char* mkdtemp(char* pattern)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<uint64_t> s_next{0};
    const size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        uint64_t n = s_next.fetch_add(1, std::memory_order_relaxed);
        for (size_t i = length - 6; i < length; ++i, n /= 36) pattern[i] = kLetters[n % 36];
        if (mkdir(pattern, 0700) == 0) return pattern;
        if (errno != EEXIST) return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}
