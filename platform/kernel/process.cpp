/*
 * Wraps the Linux calls for process identity and folders, signals, memory figures, random bytes
 * and child processes. Signal handlers reach the rest of the program through two file-level
 * variables: the crash handler pointer, set before the signals are hooked, and the stop signal,
 * which Process_StopRequested polls. A child starts in two steps: Process_StartHeld forks it and
 * waits until it reports ready, then Process_ReleaseChild lets it exec, with a ProcessHold
 * carrying the two pipe ends in between. Process_ChildEnded then polls for its end.
 */
#include "platform/kernel/process.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The handler's own stack: a stack overflow leaves no room on the thread's.
alignas(16) char s_handlerStack[65536];
CrashSignalHandler s_crashHandler = nullptr;

void OnCrashSignal(int signal, siginfo_t* info, void* /*context*/)
{
    if (s_crashHandler != nullptr) s_crashHandler(signal, info != nullptr ? info->si_addr : nullptr);
}

constexpr int kStopSignals[] = {SIGTERM, SIGINT};
// Set by the handler, which may run on any thread: only a lock-free atomic
// may be touched there.
std::atomic<int> s_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal)
{
    // The first request only records its number for Process_StopRequested to find; a nonzero old
    // value, left by either signal, makes this the second.
    if (s_stopSignal.exchange(signal) == 0) return;
    // The second request: the default action, once this handler returns
    // and the signal is no longer blocked.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

}  // namespace

int Process_Id() { return static_cast<int>(getpid()); }

int Process_ThreadId() { return static_cast<int>(gettid()); }

// Skips exit handlers, static destructors and the flush of stdio buffers.
void Process_ExitNow(int status) { _exit(status); }

std::string Process_ExecutablePath()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string Process_WorkingFolder()
{
    char* folder = getcwd(nullptr, 0);
    if (folder == nullptr) return std::string();
    std::string result = folder;
    std::free(folder);
    return result;
}

std::string Process_HomeFolder()
{
    const char* home = std::getenv("HOME");
    // A relative or empty HOME is passed over in favour of the user database.
    if (home != nullptr && home[0] == '/') return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? std::string(user->pw_dir) : std::string();
}

void Process_SetEnvironment(const char* name, const char* value, bool replace) { setenv(name, value, replace ? 1 : 0); }

void Process_UnsetEnvironment(const char* name) { unsetenv(name); }

void Process_InstallCrashHandler(CrashSignalHandler handler)
{
    s_crashHandler = handler;
    stack_t stack{};
    stack.ss_sp = s_handlerStack;
    stack.ss_size = sizeof s_handlerStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnCrashSignal;
    // SA_RESETHAND puts the default action back as the handler is entered, so a fault that repeats
    // when it returns ends the process instead of looping.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

void Process_InstallStopRequests()
{
    for (int signal : kStopSignals) {
        struct sigaction before {};
        // A signal that is already ignored stays so, as SIGINT is for a shell script's background
        // jobs.
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        // Calls under way resume rather than fail with EINTR.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        // Both signals are blocked while the handler runs, so neither can interrupt the handling
        // of the other.
        for (int other : kStopSignals) sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

bool Process_StopRequested() { return s_stopSignal.load(std::memory_order_relaxed) != 0; }

void Process_BreakIntoDebugger() { raise(SIGTRAP); }

const char* Process_SignalName(int signal) { return sigabbrev_np(signal); }

int Process_Backtrace(void** frames, int capacity) { return backtrace(frames, capacity); }

void Process_WriteBacktrace(void* const* frames, int count, int descriptor)
{
    backtrace_symbols_fd(frames, count, descriptor);
}

uint64_t Process_HeapBytesInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    // uordblks leaves out blocks that have mappings of their own; hblkhd adds them.
    return static_cast<uint64_t>(heap.uordblks + heap.hblkhd);
}

bool Process_KernelVersion(int* major, int* minor)
{
    struct utsname names {};
    if (uname(&names) != 0) return false;
    // A release such as "6.8.0-45-generic" gives 6 and 8; the rest is not read.
    return std::sscanf(names.release, "%d.%d", major, minor) == 2;
}

std::string Process_MachineId()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::FILE* file = std::fopen(path, "r");
        if (file == nullptr) continue;
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        if (!read) continue;
        std::string id(line);
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
        if (!id.empty()) return id;
    }
    return {};
}

size_t Process_RandomBytes(void* bytes, size_t count)
{
    auto* out = static_cast<unsigned char*>(bytes);
    size_t filled = 0;
    while (filled < count) {
        // getrandom may give fewer bytes than asked, so the loop asks for the rest; a return value
        // below count is how the caller learns of a failure.
        const ssize_t got = getrandom(out + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        filled += static_cast<size_t>(got);
    }
    return filled;
}

int64_t Process_PrivateBytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    int64_t bytes = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        long long kilobytes = 0;
        // The blank in the format matches the tab and padding in the line; 1234 kB gives 1,263,616
        // bytes.
        if (std::sscanf(line, "RssAnon: %lld kB", &kilobytes) == 1) {
            bytes = static_cast<int64_t>(kilobytes) * 1024;
            break;
        }
    }
    std::fclose(status);
    return bytes;
}

namespace {

// Reads a whole error code from the child's status pipe: true when one came,
// false at the end of the pipe (the child ran the program, or is gone).
bool ReadChildError(int descriptor, int* error)
{
    size_t got = 0;
    while (got < sizeof *error) {
        const ssize_t n = read(descriptor, reinterpret_cast<char*>(error) + got, sizeof *error - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

void CloseBoth(int pair[2])
{
    close(pair[0]);
    close(pair[1]);
}

}  // namespace

int Process_StartHeld(const char* program, char* const argv[], const char* folder, ProcessHold* hold)
{
    int release[2];
    int status[2];
    // Close-on-exec is what makes success visible: the exec shuts the child's status end, and the
    // parent reads the end of the pipe.
    if (pipe2(release, O_CLOEXEC) != 0) return -1;
    if (pipe2(status, O_CLOEXEC) != 0) {
        const int error = errno;
        CloseBoth(release);
        errno = error;
        return -1;
    }
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        CloseBoth(release);
        CloseBoth(status);
        errno = error;
        return -1;
    }
    // The child drops its own copy of the release pipe's write end, or its read below could never
    // see that pipe end.
    if (child == 0) {
        // Only calls that are safe after a fork of a threaded process, up to the exec.
        close(release[1]);
        close(status[0]);
        int error = 0;
        // The folder is entered first, so a relative program path is checked from there, just as
        // execve will resolve it.
        if (folder != nullptr && chdir(folder) != 0) error = errno;
        if (error == 0 && access(program, X_OK) != 0) error = errno;
        // 0: held and ready; anything else: the program cannot be started.
        if (write(status[1], &error, sizeof error) != static_cast<ssize_t>(sizeof error) || error != 0) _exit(127);
        char go = 0;
        ssize_t got = 0;
        do {
            got = read(release[0], &go, 1);
        } while (got < 0 && errno == EINTR);
        // A parent that ends without letting go lets nothing run.
        if (got != 1) _exit(127);
        execve(program, argv, environ);
        error = errno;
        if (write(status[1], &error, sizeof error) < 0) _exit(127);
        _exit(127);
    }
    close(release[0]);
    // The parent's copy of the write end must go, or ReadChildError would wait forever on a child
    // that died without reporting.
    close(status[1]);
    int error = 0;
    if (!ReadChildError(status[0], &error) || error != 0) {
        close(release[1]);
        close(status[0]);
        // The failed child is reaped here, so the caller is left with no process to wait for.
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        errno = error != 0 ? error : ECHILD;
        return -1;
    }
    hold->release = release[1];
    hold->status = status[0];
    return static_cast<int>(child);
}

bool Process_ReleaseChild(int child, ProcessHold* hold)
{
    const char go = 1;
    ssize_t written = 0;
    do {
        written = write(hold->release, &go, 1);
    } while (written < 0 && errno == EINTR);
    close(hold->release);
    hold->release = -1;
    // The status pipe closes with the exec; an error code means there was none.
    int error = 0;
    // Here false from ReadChildError means success, the reverse of Process_StartHeld, where a code
    // of 0 has to arrive; the call blocks until the exec or an error code.
    const bool failed = written != 1 || ReadChildError(hold->status, &error);
    close(hold->status);
    hold->status = -1;
    if (!failed) return true;
    while (waitpid(static_cast<pid_t>(child), nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = error != 0 ? error : EPIPE;
    return false;
}

bool Process_ChildEnded(int child)
{
    int status = 0;
    const pid_t got = waitpid(static_cast<pid_t>(child), &status, WNOHANG);
    // 0 means still running. The child's id means it ended and is now reaped, and -1, which a call
    // after that reaping gets, counts as ended too.
    return got != 0;
}
