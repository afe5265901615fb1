/*
 * Writes a text crash dump under a fresh random name. CreateMiniDump builds the path from the
 * configured folder, creates the file and lets WriteDump fill it section by section through a raw
 * file descriptor. The folder and the full switch are static state, so they must be set before the
 * crash to have an effect.
 */
#include "runner/core/error/error_minidump.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/file_system.h"
#include "platform/kernel/process.h"
#include "runner/core/console.h"

namespace {

// Fixed storage: a dump is written from a signal handler, where the heap may
// be what broke.
char s_folder[FILE_PATH_MAX] = ".";
bool s_full = false;

bool WriteFormat(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool WriteFormat(int fd, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return false;
    // Measures the buffer rather than using length, which counts the untruncated text: for a
    // result of 600 characters, 511 are written.
    return File_WriteAll(fd, text, std::strlen(text));
}

bool CopyFile(int fd, const char* path)
{
    const int source = File_OpenForReading(path);
    // An unreadable source leaves a note in the dump and does not fail it; only a failed write
    // does.
    if (source < 0) return WriteFormat(fd, "(%s unreadable)\n", path);
    char buffer[4096];
    bool ok = true;
    for (;;) {
        // Reads until nothing more comes instead of asking for a size, since files under /proc
        // report a size of 0.
        const int64_t count = File_Read(source, buffer, sizeof buffer);
        if (count <= 0) break;
        if (!File_WriteAll(fd, buffer, static_cast<size_t>(count))) {
            ok = false;
            break;
        }
    }
    File_Close(source);
    return ok;
}

bool WriteDump(int fd, const MiniDumpException* exception)
{
    bool ok = WriteFormat(fd, "Corvellan crash dump\nprocess: %d\nthread: %d\n", Process_Id(), Process_ThreadId());
    if (exception != nullptr) {
        const char* name = Process_SignalName(exception->signal);
        // After a failed write, ok skips the later text sections; the backtrace is still
        // attempted.
        ok = ok && WriteFormat(fd, "signal: %d (%s)\naddress: %p\n", exception->signal, name != nullptr ? name : "?",
                               exception->address);
    }
    ok = ok && WriteFormat(fd, "\nbacktrace:\n");
    void* frames[64];
    const int depth = Process_Backtrace(frames, 64);
    Process_WriteBacktrace(frames, depth, fd);
    ok = ok && WriteFormat(fd, "\nmaps:\n") && CopyFile(fd, "/proc/self/maps");
    if (s_full) ok = ok && WriteFormat(fd, "\nstatus:\n") && CopyFile(fd, "/proc/self/status");
    return ok;
}

}  // namespace

void MiniDump_SetFolder(const char* folder)
{
    std::snprintf(s_folder, sizeof s_folder, "%s", folder != nullptr && folder[0] != '\0' ? folder : ".");
}

void MiniDump_SetFull(bool full) { s_full = full; }

void MiniDump_NewUuid(char out[37])
{
    unsigned char bytes[16] = {};
    Process_RandomBytes(bytes, sizeof bytes);
    // Sets the version and variant bits of a random UUID: 0xff in byte 6 becomes 0x4f, and 0xff in
    // byte 8 becomes 0xbf.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static const char kHex[] = "0123456789abcdef";
    int position = 0;
    for (int i = 0; i < 16; ++i) {
        // Gives groups of 8, 4, 4, 4 and 12 digits; 32 digits, 4 dashes and the terminator fill
        // the 37 bytes.
        if (i == 4 || i == 6 || i == 8 || i == 10) out[position++] = '-';
        out[position++] = kHex[bytes[i] >> 4];
        out[position++] = kHex[bytes[i] & 0x0f];
    }
    out[position] = '\0';
}

void CreateMiniDump(const MiniDumpException* exception)
{
    char uuid[37];
    MiniDump_NewUuid(uuid);
    g_DebugConsole->Output("CreateMiniDump called...\n");
    g_DebugConsole->Output("minidump - %s\n", uuid);

    const size_t folderLength = std::strlen(s_folder);
    const char last = folderLength > 0 ? s_folder[folderLength - 1] : '\0';
    const bool endsWithSeparator = last == '/' || last == '\\';
    // The 64 spare bytes cover the separator, the 36-character name, ".dmp" and the terminator, so
    // the longest folder still fits.
    char path[FILE_PATH_MAX + 64];
    std::snprintf(path, sizeof path, endsWithSeparator ? "%s%s.dmp" : "%s/%s.dmp", s_folder, uuid);
    File_MakeFolder(s_folder);  // an existing folder is fine

    const int fd = File_Create(path);
    if (fd < 0) {
        g_DebugConsole->Output("CreateFile %s failed. Error: %u \n", path, static_cast<unsigned>(errno));
        return;
    }
    const bool written = WriteDump(fd, exception);
    // Read before the calls below, which could overwrite errno.
    const unsigned writeError = written ? 0u : static_cast<unsigned>(errno);
    char finalPath[FILE_PATH_MAX];
    const char* shownPath = File_FullPath(path, finalPath) ? finalPath : path;
    if (written)
        WriteFormat(File_StandardOutput(), "Minidump created.\n");
    else
        WriteFormat(File_StandardOutput(), "MiniDumpWriteDump failed. Error: %u \n", writeError);
    WriteFormat(File_StandardOutput(), "Minidump filepath is %s.\n", shownPath);
    File_Close(fd);
}
