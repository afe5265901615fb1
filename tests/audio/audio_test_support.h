// WAV images built in memory, and a fixture with a current context.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/audio/lib/al_records.h"
#include "tests/support/runner_fixture.h"

namespace audio_test_support {

inline void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// A RIFF/WAVE image: "fmt " with the tag, then the extra chunk (with its pad
// byte when its size is odd), then "data" of dataBytes zero bytes.
inline std::vector<uint8_t> MakeWav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes,
                                    const std::string& extraId = "", uint32_t extraSize = 0)
{
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    Put32(out, 0);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * bits / 8);
    Put16(out, static_cast<uint16_t>(channels * bits / 8));
    Put16(out, bits);
    if (!extraId.empty()) {
        PutId(out, extraId.c_str());
        Put32(out, extraSize);
        out.insert(out.end(), extraSize + (extraSize & 1), 'x');
    }
    PutId(out, "data");
    Put32(out, dataBytes);
    out.insert(out.end(), dataBytes, 0);
    return out;
}

// A current context without a device: the library's calls work, nothing mixes.
class AudioLibraryTest : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        m_context = alcCreateContext(nullptr);
        alcMakeContextCurrent(m_context);
    }
    void TearDown() override
    {
        AL_FreeAll(m_context);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    ALCcontext* m_context = nullptr;
};

}  // namespace audio_test_support
