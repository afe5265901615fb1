// Audio started on the null device (no output driver) with a capture of the
// debug console, and a game-data image with the sound chunks built in memory.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/audio/audio.h"
#include "runner/core/console.h"
#include "runner/gamedata/chunk_view.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/runner_fixture.h"

namespace audio_started {

// Captures the debug console for the life of a scope.
class Captured {
public:
    // Remembers the console in place before, so captures can nest; an inner one must end before
    // the outer one, which scopes ensure.
    Captured() : m_saved(g_DebugConsole) { g_DebugConsole = &m_console; }
    ~Captured() { g_DebugConsole = m_saved; }
    std::string Text() const { return m_console.Text(); }

private:
    TErrStreamConsole m_console;
    tagIConsole* m_saved;
};

// Runs each test with audio up but no usable output driver. The driver variable must change before
// Audio_Startup, and the old value returns only after Audio_Shutdown.
class AudioStarted : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // Copied into a string because the setenv below may invalidate the pointer from getenv. An
        // unset variable is kept as empty text.
        m_driver = driver != nullptr ? driver : "";
        setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        Captured quiet;
        Audio_Startup();
    }
    void TearDown() override
    {
        Audio_Shutdown();
        setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
    }
    std::string m_driver;
};

struct SoundSpec {
    std::string fileName;
    int32_t kind = 0;
    float gain = 1.0f;
    uint32_t group = 0;
    uint32_t audioIndex = 0;
    bool present = true;  // false: a record offset of 0
};

// A file image: 8 bytes of header, then the SOND, AUDO and AGRP chunk data
// (their views below), then the records, texts and audio entries.
struct SoundImage {
    // Positions are kept as offsets since the vector may move its memory while it grows. The views
    // hold raw pointers into it, so nothing may be appended once they are made, and a copied
    // image's views still point into the first one.
    std::vector<uint8_t> bytes;
    ChunkView sond, audo, agrp;

    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    // Overwrites four bytes that must already exist; it never grows the image.
    void Set32(uint32_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
    uint32_t Get32(uint32_t at) const
    {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    uint32_t Text(const std::string& text)
    {
        const uint32_t at = Here();
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return at;
    }
    ChunkView View(uint32_t start, uint32_t length) const
    {
        ChunkView view;
        view.file = bytes.data();
        view.fileSize = Here();
        view.start = start;
        view.length = length;
        return view;
    }
};

// Works in two passes: first the three chunks, each a count and a table of zeroed offsets, then
// the contents, whose offsets are patched into those tables. With two sounds, one audio entry and
// no groups, SOND starts at 8, AUDO at 20 and AGRP at 28, and contents begin at 32.
inline SoundImage MakeSoundImage(const std::vector<SoundSpec>& sounds, const std::vector<std::vector<uint8_t>>& data,
                                 const std::vector<std::string>& groups = {})
{
    using audio_test_support::Put32;
    SoundImage image;
    image.bytes.resize(8, 0);
    const uint32_t sondStart = image.Here();
    Put32(image.bytes, static_cast<uint32_t>(sounds.size()));
    image.bytes.resize(image.bytes.size() + 4 * sounds.size(), 0);
    const uint32_t audoStart = image.Here();
    Put32(image.bytes, static_cast<uint32_t>(data.size()));
    image.bytes.resize(image.bytes.size() + 4 * data.size(), 0);
    const uint32_t agrpStart = image.Here();
    Put32(image.bytes, static_cast<uint32_t>(groups.size()));
    image.bytes.resize(image.bytes.size() + 4 * groups.size(), 0);
    const uint32_t agrpEnd = image.Here();
    for (size_t i = 0; i < sounds.size(); ++i) {
        if (!sounds[i].present) continue;
        const uint32_t name = image.Text(sounds[i].fileName);
        // Taken after the name is written, as the text lies before its record: "click.wav" at 32
        // takes 10 bytes with its zero, so the record starts at 42.
        const uint32_t record = image.Here();
        image.Set32(sondStart + 4 + 4 * static_cast<uint32_t>(i), record);
        uint32_t gainBits = 0;
        std::memcpy(&gainBits, &sounds[i].gain, 4);
        // Nine words, 36 bytes: kind at offset 4, name at 12, the gain's raw float bits at 20,
        // group at 28 and audio index at 32.
        for (uint32_t word : {0u, static_cast<uint32_t>(sounds[i].kind), 0u, name, 0u, gainBits, 0u, sounds[i].group,
                              sounds[i].audioIndex})
            Put32(image.bytes, word);
    }
    for (size_t i = 0; i < data.size(); ++i) {
        // The offset points at the length word, with the data right behind it.
        image.Set32(audoStart + 4 + 4 * static_cast<uint32_t>(i), image.Here());
        Put32(image.bytes, static_cast<uint32_t>(data[i].size()));
        image.bytes.insert(image.bytes.end(), data[i].begin(), data[i].end());
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        const uint32_t name = image.Text(groups[i]);
        image.Set32(agrpStart + 4 + 4 * static_cast<uint32_t>(i), image.Here());
        Put32(image.bytes, name);
    }
    // Made last, when the bytes have stopped growing. Each view spans only its count and table;
    // records are reached through offsets from the start of the file.
    image.sond = image.View(sondStart, audoStart - sondStart);
    image.audo = image.View(audoStart, agrpStart - audoStart);
    image.agrp = image.View(agrpStart, agrpEnd - agrpStart);
    return image;
}

}  // namespace audio_started
