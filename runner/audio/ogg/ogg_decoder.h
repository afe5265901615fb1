// The Ogg Vorbis decoder behind one small class: the integer decoder's file
// calls (16-bit native-endian output, times in whole milliseconds), over a
// file or an image in memory, and the texts of its result codes.
#pragma once

#include <cstdint>
#include <cstdio>

struct OggVorbis_File;

// An image in memory and a read cursor: the data source of a memory decoder.
struct OggMemorySource {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t cursor = 0;
};

// Copies what is left up to size x count bytes from the cursor on; the count.
size_t OggMemory_Read(void* buffer, size_t size, size_t count, void* source);
// whence 0 from the start, 1 from the cursor, 2 from the end. A cursor that
// would leave 0..length goes to the length and the answer is -1; another
// whence is -1 and leaves the cursor.
int OggMemory_Seek(void* source, int64_t offset, int whence);
long OggMemory_Tell(void* source);
int OggMemory_Close(void* source);

class OggDecoder {
public:
    OggDecoder() = default;
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Opens the decoder on the file, which it then owns (closed by Close);
    // on failure the file stays the caller's. The decoder's code, 0 for
    // success.
    int OpenFile(std::FILE* file);
    // Opens the decoder on the source (cursor to 0 first), which must outlive
    // it. The decoder's code.
    int OpenMemory(OggMemorySource* source);
    bool IsOpen() const { return m_open; }
    void Close();

    // Of the open stream; 0 and 0 when closed.
    int32_t Channels() const;
    int32_t Rate() const;
    // Up to `bytes` bytes of signed 16-bit native-endian samples: the bytes,
    // 0 at the end, a negative code on an error.
    long Read(char* buffer, int32_t bytes);
    int PcmSeek(int64_t frame);
    int64_t PcmTell();
    // Frames of the whole stream; a negative code when unknown.
    int64_t PcmTotal();
    int64_t TimeTotalMs();
    int TimeSeekMs(int64_t milliseconds);
    int RawSeek(int64_t byte);
    int64_t RawTotal();

private:
    OggVorbis_File* m_file = nullptr;
    bool m_open = false;
};

// The text of a decoder result code; "Unknown return/error code." for a
// code it does not know.
const char* Ogg_ErrorText(int code);
