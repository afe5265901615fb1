/*
 * Adapts Tremor's vorbisfile calls to two kinds of source: a stdio file, or a memory image read
 * through four callbacks that mimic a file. Either open call first closes the previous stream,
 * then sets the open flag that the stream queries and seeks test before they touch the library.
 * The library's state block is allocated on the first open, reused by later ones and freed with
 * the decoder.
 */
#include "runner/audio/ogg/ogg_decoder.h"

#include <algorithm>
#include <cstring>

#include <tremor/ivorbisfile.h>

size_t OggMemory_Read(void* buffer, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    // Taking the smaller of cursor and length keeps the unsigned subtraction from wrapping: length
    // 100 with cursor 120 leaves 0 bytes, which the library takes as the end of the data.
    const size_t left = memory->length - std::min(memory->cursor, memory->length);
    const size_t bytes = std::min(size * count, left);
    if (bytes > 0) std::memcpy(buffer, memory->data + memory->cursor, bytes);
    memory->cursor += static_cast<uint32_t>(bytes);
    return bytes;
}

int OggMemory_Seek(void* source, int64_t offset, int whence)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    int64_t cursor = 0;
    switch (whence) {
    case 0: cursor = offset; break;
    case 1: cursor = static_cast<int64_t>(memory->cursor) + offset; break;
    case 2: cursor = static_cast<int64_t>(memory->length) + offset; break;
    default: return -1;
    }
    // A cursor equal to the length is valid and simply reads as the end. With length 100 and
    // cursor 90, a step of 20 from the cursor gives 110, so the cursor is parked at 100 and the
    // seek fails.
    if (cursor < 0 || cursor > static_cast<int64_t>(memory->length)) {
        memory->cursor = memory->length;
        return -1;
    }
    memory->cursor = static_cast<uint32_t>(cursor);
    return 0;
}

long OggMemory_Tell(void* source) { return static_cast<long>(static_cast<OggMemorySource*>(source)->cursor); }

// Closing a stream leaves the image alone, so its memory stays with whoever supplied it.
int OggMemory_Close(void*) { return 0; }

namespace {

// The decoder's seek callback takes its own 64-bit type.
int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    return OggMemory_Seek(source, static_cast<int64_t>(offset), whence);
}

}  // namespace

OggDecoder::~OggDecoder()
{
    // The library must release what hangs off the state block before the block itself is deleted.
    Close();
    delete m_file;
}

int OggDecoder::OpenFile(std::FILE* file)
{
    Close();
    if (m_file == nullptr) m_file = new OggVorbis_File;
    const int code = ov_open(file, m_file, nullptr, 0);
    // After a failed open the flag stays false, so Close will not clear a state block that holds
    // no stream.
    m_open = code == 0;
    return code;
}

int OggDecoder::OpenMemory(OggMemorySource* source)
{
    Close();
    if (m_file == nullptr) m_file = new OggVorbis_File;
    source->cursor = 0;
    const ov_callbacks callbacks = {OggMemory_Read, SeekCallback, OggMemory_Close, OggMemory_Tell};
    const int code = ov_open_callbacks(source, m_file, nullptr, 0, callbacks);
    m_open = code == 0;
    return code;
}

void OggDecoder::Close()
{
    if (!m_open) return;
    ov_clear(m_file);
    m_open = false;
}

int32_t OggDecoder::Channels() const
{
    const vorbis_info* info = m_open ? ov_info(m_file, -1) : nullptr;
    return info != nullptr ? info->channels : 0;
}

int32_t OggDecoder::Rate() const
{
    const vorbis_info* info = m_open ? ov_info(m_file, -1) : nullptr;
    return info != nullptr ? static_cast<int32_t>(info->rate) : 0;
}

long OggDecoder::Read(char* buffer, int32_t bytes)
{
    if (!m_open) return OV_EINVAL;
    int section = 0;
    // One call may deliver fewer bytes than asked for, so a caller that needs a full block has to
    // loop.
    return ov_read(m_file, buffer, bytes, &section);
}

// On a closed decoder these calls answer OV_EINVAL (-131), for which Ogg_ErrorText has a text.
int OggDecoder::PcmSeek(int64_t frame) { return m_open ? ov_pcm_seek(m_file, frame) : OV_EINVAL; }
int64_t OggDecoder::PcmTell() { return m_open ? ov_pcm_tell(m_file) : OV_EINVAL; }
int64_t OggDecoder::PcmTotal() { return m_open ? ov_pcm_total(m_file, -1) : OV_EINVAL; }
int64_t OggDecoder::TimeTotalMs() { return m_open ? ov_time_total(m_file, -1) : OV_EINVAL; }
int OggDecoder::TimeSeekMs(int64_t milliseconds) { return m_open ? ov_time_seek(m_file, milliseconds) : OV_EINVAL; }
int OggDecoder::RawSeek(int64_t byte) { return m_open ? ov_raw_seek(m_file, byte) : OV_EINVAL; }
int64_t OggDecoder::RawTotal() { return m_open ? ov_raw_total(m_file, -1) : OV_EINVAL; }

const char* Ogg_ErrorText(int code)
{
    switch (code) {
    case -138: return "Bitstream is not seekable.";
    case -137:
        return "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is corrupt.";
    case -136: return "Invalid packet submitted to vorbis_synthesis.";
    case -135: return "Packet data submitted to vorbis_synthesis is not audio data.";
    case -134: return "Vorbis version mismatch.";
    case -133: return "Invalid Vorbis bitstream header.";
    case -132: return "Bitstream/page/packet is not Vorbis data.";
    case -131: return "Invalid argument value.";
    case -130: return "The bitstream makes use of a feature not implemented in this library version.";
    case -129: return "Internal logic fault; indicates a bug or heap/stack corruption.";
    case -128: return "A read from media returned an error.";
    case -3:
        return "There was an interruption in the data (one of: garbage between pages, loss of sync followed by "
               "recapture, or a corrupt page)";
    case -1: return "The call returned a 'false' status.";
    default: return "Unknown return/error code.";
    }
}
