/*
 * Writes a plain-text crash report, with a backtrace and the process's memory maps, into a new
 * .dmp file named by a random UUID. The installed signal handler passes the signal and fault
 * address to CreateMiniDump, which opens the file, fills it through WriteDump and prints the
 * resulting path. Other code can call CreateMiniDump directly. The folder and the full flag are
 * statics read at dump time, so they must be set before the dump they should affect.
 */
#include "runner/core/error_minidump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/console.h"

namespace {

// Fixed storage: a dump is written from a signal handler, where the heap may
// be what broke.
char s_folder[PATH_MAX] = ".";
bool s_full = false;
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The handler runs on a stack of its own, so that a stack overflow can be dumped.
alignas(16) char s_handlerStack[65536];

bool WriteAll(int fd, const char* data, size_t length)
{
    // write may take only part of the data: if 1000 of 4096 bytes go out, the next pass sends the
    // other 3096. An interrupted call is simply repeated.
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool WriteFormat(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool WriteFormat(int fd, const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return false;
    // vsnprintf returns the length the whole text would have had, so strlen is used to send only
    // what fits, at most 511 characters.
    return WriteAll(fd, text, std::strlen(text));
}

// An unreadable source leaves a note in the dump instead. Only a failed write returns false; a
// read error ends the copy as the end of the file does.
bool CopyFile(int fd, const char* path)
{
    const int source = open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0) return WriteFormat(fd, "(%s unreadable)\n", path);
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t count = read(source, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        if (!WriteAll(fd, buffer, static_cast<size_t>(count))) {
            ok = false;
            break;
        }
    }
    close(source);
    return ok;
}

bool WriteDump(int fd, const MiniDumpException* exception)
{
    bool ok = WriteFormat(fd, "Corvellan crash dump\nprocess: %d\nthread: %d\n", static_cast<int>(getpid()),
                          static_cast<int>(gettid()));
    // Without an exception the dump has no signal or address lines.
    if (exception != nullptr)
        ok = ok && WriteFormat(fd, "signal: %d (%s)\naddress: %p\n", exception->signal,
                               sigabbrev_np(exception->signal) != nullptr ? sigabbrev_np(exception->signal) : "?",
                               exception->address);
    ok = ok && WriteFormat(fd, "\nbacktrace:\n");
    void* frames[64];
    const int depth = backtrace(frames, 64);
    // Writes straight to the descriptor, without the heap allocation that backtrace_symbols needs.
    backtrace_symbols_fd(frames, depth, fd);
    ok = ok && WriteFormat(fd, "\nmaps:\n") && CopyFile(fd, "/proc/self/maps");
    if (s_full) ok = ok && WriteFormat(fd, "\nstatus:\n") && CopyFile(fd, "/proc/self/status");
    return ok;
}

// The signal stays blocked while its handler runs, so the raise is left pending and the default
// action ends the process once the handler returns.
void CrashHandler(int signal, siginfo_t* info, void* /*context*/)
{
    const MiniDumpException exception{signal, info != nullptr ? info->si_addr : nullptr};
    CreateMiniDump(&exception);
    // The handler was reset to the default action when it was entered.
    raise(signal);
}

}  // namespace

void MiniDump_SetFolder(const char* folder)
{
    std::snprintf(s_folder, sizeof s_folder, "%s", folder != nullptr && folder[0] != '\0' ? folder : ".");
}

void MiniDump_SetFull(bool full) { s_full = full; }

void MiniDump_InstallHandler()
{
    // backtrace loads its unwinder on first use; do that now, not in the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = s_handlerStack;
    stack.ss_size = sizeof s_handlerStack;
    // An alternate stack belongs to the calling thread alone.
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = CrashHandler;
    // SA_SIGINFO supplies the fault address. With SA_RESETHAND, a repeat of the same signal during
    // the dump does not enter the handler again.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

void MiniDump_NewUuid(char out[37])
{
    unsigned char bytes[16] = {};
    size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t count = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (count < 0) {
            if (errno == EINTR) continue;
            break;
        }
        filled += static_cast<size_t>(count);
    }
    // Marks a version 4 UUID: a byte of 0xff becomes 0x4f here, and 0xbf in the variant byte
    // below.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static const char kHex[] = "0123456789abcdef";
    int position = 0;
    for (int i = 0; i < 16; ++i) {
        // 32 hex digits, 4 dashes and the terminator fill the 37 characters exactly.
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
    // The 64 spare bytes hold the separator, the 36-character UUID and ".dmp".
    char path[PATH_MAX + 64];
    std::snprintf(path, sizeof path, endsWithSeparator ? "%s%s.dmp" : "%s/%s.dmp", s_folder, uuid);
    mkdir(s_folder, 0755);  // an existing folder is fine

    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        g_DebugConsole->Output("CreateFile %s failed. Error: %u \n", path, static_cast<unsigned>(errno));
        return;
    }
    const bool written = WriteDump(fd, exception);
    // Saved now because realpath may overwrite errno.
    const unsigned writeError = written ? 0u : static_cast<unsigned>(errno);
    char finalPath[PATH_MAX];
    const char* shownPath = realpath(path, finalPath) != nullptr ? finalPath : path;
    if (written)
        WriteFormat(STDOUT_FILENO, "Minidump created.\n");
    else
        WriteFormat(STDOUT_FILENO, "MiniDumpWriteDump failed. Error: %u \n", writeError);
    WriteFormat(STDOUT_FILENO, "Minidump filepath is %s.\n", shownPath);
    close(fd);
}
