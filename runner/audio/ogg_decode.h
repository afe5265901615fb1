// Ogg Vorbis images in memory: the decoder's read, seek, tell and close
// callbacks over a block, and the decode of a whole image into a 16-bit
// library buffer for sounds that decompress on load.
#pragma once

#include <cstddef>
#include <cstdint>

struct SoundData;
struct OggVorbis_File;

// The data source the callbacks read: an image and a read cursor.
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
// Opens the decoder over the source with the callbacks above; the decoder's
// code (0 on success).
int OggMemory_Open(OggVorbis_File* file, OggMemorySource* source);

// The sound's compressed image decoded whole into a new library buffer that
// owns its samples (16-bit, mono or stereo); 0 when there is no image or it
// does not decode (with a message).
uint32_t Audio_DecompressOgg(SoundData* sound);
