// A 16-bit stereo WAV file written as the frames come: the header's sizes
// and rate are filled in when the file is closed.
#pragma once

#include <cstdint>
#include <cstdio>

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter()
    {
        if (m_file != nullptr) std::fclose(m_file);
    }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const char* path)
    {
        m_file = std::fopen(path, "wb");
        if (m_file == nullptr) return false;
        uint8_t header[kHeaderBytes] = {};
        m_ok = std::fwrite(header, 1, sizeof header, m_file) == sizeof header;
        return m_ok;
    }

    void Write(const int16_t* stereo, uint32_t frames, uint32_t rate)
    {
        m_rate = rate;
        m_ok = m_ok && std::fwrite(stereo, 4, frames, m_file) == frames;
        m_frames += frames;
    }

    // False when any write failed or the header could not be filled in.
    bool Close()
    {
        if (m_file == nullptr) return false;
        const uint32_t dataBytes = static_cast<uint32_t>(m_frames * 4);
        uint8_t header[kHeaderBytes];
        uint32_t at = 0;
        auto tag = [&](const char* text) {
            for (int i = 0; i < 4; ++i) header[at++] = static_cast<uint8_t>(text[i]);
        };
        auto word = [&](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) header[at++] = static_cast<uint8_t>(value >> (8 * i));
        };
        tag("RIFF");
        word(36 + dataBytes, 4);
        tag("WAVE");
        tag("fmt ");
        word(16, 4);
        word(1, 2);  // PCM
        word(2, 2);  // channels
        word(m_rate, 4);
        word(m_rate * 4, 4);
        word(4, 2);  // bytes per frame
        word(16, 2);
        tag("data");
        word(dataBytes, 4);
        m_ok = m_ok && std::fseek(m_file, 0, SEEK_SET) == 0 &&
               std::fwrite(header, 1, sizeof header, m_file) == sizeof header;
        m_ok = std::fclose(m_file) == 0 && m_ok;
        m_file = nullptr;
        return m_ok;
    }

private:
    static constexpr uint32_t kHeaderBytes = 44;
    std::FILE* m_file = nullptr;
    bool m_ok = false;
    uint32_t m_rate = 48000;
    uint64_t m_frames = 0;
};
