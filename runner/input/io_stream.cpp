// The -record and -playback stream: the whole current input set, one fixed
// little-endian record per frame, no header and no compression.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/file_system.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/input/io_state_internal.h"

namespace {

constexpr size_t kFrameBytes = 5146;

std::FILE* s_file = nullptr;
bool s_playing = false;
uint8_t s_frame[kFrameBytes];

// Walks the record's fields in their order, writing or reading each.
class FrameCursor {
public:
    explicit FrameCursor(bool reading) : m_reading(reading) {}

    void Int(int32_t& value)
    {
        uint8_t* at = s_frame + m_offset;
        if (m_reading) {
            value = static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
        } else {
            const auto bits = static_cast<uint32_t>(value);
            for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
        }
        m_offset += 4;
    }

    void Unsigned(uint32_t& value)
    {
        auto signedValue = static_cast<int32_t>(value);
        Int(signedValue);
        value = static_cast<uint32_t>(signedValue);
    }

    void Bytes(uint8_t* values, size_t count)
    {
        if (m_reading) {
            for (size_t i = 0; i < count; ++i) values[i] = s_frame[m_offset + i] != 0 ? 1 : 0;
        } else {
            std::memcpy(s_frame + m_offset, values, count);
        }
        m_offset += count;
    }

private:
    bool m_reading;
    size_t m_offset = 0;
};

void StreamWalk(FrameCursor& cursor)
{
    InputCurrentSet& c = g_InputState.current;
    cursor.Int(c.keys.lastChar);
    for (uint32_t& unit : c.keys.text) cursor.Unsigned(unit);
    cursor.Int(c.keys.lastKey);
    cursor.Int(c.keys.currentKey);
    cursor.Bytes(c.keys.down, IO_KEY_COUNT);
    cursor.Bytes(c.keys.released, IO_KEY_COUNT);
    cursor.Bytes(c.keys.pressed, IO_KEY_COUNT);
    for (InputDevice& d : c.devices) cursor.Int(d.lastButton);
    for (InputDevice& d : c.devices) cursor.Int(d.button);
    for (InputDevice& d : c.devices) cursor.Bytes(d.down, IO_BUTTON_COUNT);
    for (InputDevice& d : c.devices) cursor.Bytes(d.released, IO_BUTTON_COUNT);
    for (InputDevice& d : c.devices) cursor.Bytes(d.pressed, IO_BUTTON_COUNT);
    for (InputDevice& d : c.devices) cursor.Bytes(&d.wheelUp, 1);
    for (InputDevice& d : c.devices) cursor.Bytes(&d.wheelDown, 1);
    cursor.Int(c.cursorX);
    cursor.Int(c.cursorY);
    cursor.Int(c.windowMouseX);
    cursor.Int(c.windowMouseY);
}

// Only a regular file is played. It is opened without waiting, so that a
// named pipe cannot hold the start-up, and what is not a regular file (a
// pipe, a device, a folder) is refused unread, as the game file is. A file
// that cannot be played is said so on the debug console; the playback
// option stays active, so the window's input stays ignored. An empty file
// plays no frame; a short last record is the file's end.
bool OpenPlayback(const char* path)
{
    const int descriptor = File_OpenForReading(path);
    FileStatus status;
    const char* why = nullptr;
    if (descriptor < 0 || !File_DescriptorStatus(descriptor, &status))
        why = std::strerror(errno);
    else if (status.kind == FileKind::Folder)
        why = "it is a folder, not a file";
    else if (status.kind != FileKind::Regular)
        why = "it is not a regular file (a named pipe, device or socket)";
    else if ((s_file = File_StreamOf(descriptor, "rb")) == nullptr)
        why = std::strerror(errno);
    if (why != nullptr) {
        if (descriptor >= 0) File_Close(descriptor);
        g_DebugConsole->Output("Unable to open input playback file %s: %s\n", path, why);
        return false;
    }
    std::setvbuf(s_file, nullptr, _IONBF, 0);
    s_playing = true;
    return true;
}

}  // namespace

bool InputStream_Open()
{
    InputStream_Close();
    RunnerOptions& options = g_RunnerOptions;
    if (options.playback && options.playbackFile != nullptr) {
        // With both options the file is only read.
        options.recording = false;
        return OpenPlayback(options.playbackFile);
    }
    if (!options.recording || options.recordFile == nullptr) return true;
    s_file = std::fopen(options.recordFile, "w+b");
    if (s_file == nullptr) {
        g_DebugConsole->Output("Unable to open input record file %s\n", options.recordFile);
        return true;
    }
    std::setvbuf(s_file, nullptr, _IONBF, 0);
    return true;
}

void InputStream_Close()
{
    if (s_file != nullptr) std::fclose(s_file);
    s_file = nullptr;
    s_playing = false;
}

bool InputStream_Playing() { return g_RunnerOptions.playback; }

bool InputStream_ReadFrame()
{
    // A short last record is the end of the file, not a frame.
    if (s_file == nullptr || !s_playing || std::fread(s_frame, 1, kFrameBytes, s_file) != kFrameBytes) return false;
    FrameCursor cursor(true);
    StreamWalk(cursor);
    // The file's text is not trusted to end: it is cut at the last slot.
    g_InputState.textLength = Input_TextLength(g_InputState.current.keys.text);
    // The record has no device positions; the mouse events find the mouse
    // through device 0's, so it follows the recorded window position.
    InputCurrentSet& c = g_InputState.current;
    c.devices[0].rawX = c.windowMouseX;
    c.devices[0].rawY = c.windowMouseY;
    return true;
}

void InputStream_WriteFrame()
{
    if (s_file == nullptr || s_playing || !g_RunnerOptions.recording) return;
    FrameCursor cursor(false);
    StreamWalk(cursor);
    if (std::fwrite(s_frame, 1, kFrameBytes, s_file) == kFrameBytes) std::fflush(s_file);
}
