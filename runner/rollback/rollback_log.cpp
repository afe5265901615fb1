/*
 * Writes the rollback log and ends the process on a failed assertion. The first log call reads the
 * switch from the environment and keeps the answer; the first enabled line also picks the
 * destination and sets the zero point for the time prefixes. A failed assertion goes to the log,
 * then to a message box or standard error, and then exits.
 */
#include "runner/rollback/rollback_log.h"

#include <strings.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/window/message_box.h"
#include "runner/core/command_line.h"

namespace {

constexpr const char* kAssertCaption = "GGPO Assertion Failed";
std::once_flag s_enabledOnce;
bool s_enabled = false;
bool s_firstEnabledDone = false;
bool s_toFile = false;
FILE* s_file = nullptr;
uint32_t s_start = 0;

// The 32-bit count wraps after about 49.7 days, but unsigned subtraction still gives the right
// elapsed time: 5 - 4294967290 is 11.
uint32_t NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

}  // namespace

bool RollbackEnvFlag(const char* name)
{
    const char* value = getenv(name);
    if (value == nullptr || value[0] == '\0') return false;
    char text[1024];
    snprintf(text, sizeof text, "%s", value);
    // Leading digits decide first, so "2x" is true; "0" and "yes" both parse as 0 and then fail
    // the word test.
    if (strtol(text, nullptr, 10) != 0) return true;
    return strcasecmp(text, "true") == 0;
}

uint32_t RollbackProcessId() { return static_cast<uint32_t>(getpid()); }

void RollbackLog_FormatPrefix(uint32_t elapsedMs, char* out, size_t capacity)
{
    const uint32_t seconds = elapsedMs / 1000u;
    // For 12045 ms this leaves 45, which the zero padding prints as "12.045 : ".
    const uint32_t milliseconds = elapsedMs - seconds * 1000u;
    snprintf(out, capacity, "%u.%03u : ", seconds, milliseconds);
}

void RollbackLog(const char* format, ...)
{
    std::call_once(s_enabledOnce, [] { s_enabled = RollbackEnvFlag("ggpo_log"); });
    if (!s_enabled) return;
    if (!s_firstEnabledDone) {
        s_firstEnabledDone = true;
        s_toFile = RollbackEnvFlag("ggpo_log_file");
        s_start = NowMs();
    }
    // If the file cannot be opened, the line goes to stdout and the next call tries again.
    if (s_toFile && s_file == nullptr) {
        char name[128];
        snprintf(name, sizeof name, "log-%u.log", RollbackProcessId());
        s_file = fopen(name, "w");
    }
    FILE* out = s_file != nullptr ? s_file : stdout;
    char prefix[32];
    RollbackLog_FormatPrefix(NowMs() - s_start, prefix, sizeof prefix);
    fputs(prefix, out);
    va_list args;
    va_start(args, format);
    vfprintf(out, format, args);
    va_end(args);
    // Flushing each line keeps it from being lost in the buffer if the process dies abruptly.
    fflush(out);
}

void RollbackAssertBox(const char* text)
{
    if (!g_RunnerOptions.headless) {
        const MessageBoxButton ok{0, "OK"};
        MessageBoxRequest request{kAssertCaption, text, &ok, 1, false};
        request.warning = true;
        // A box that could not be shown falls through to standard error, so the text is still
        // reported.
        if (MessageBox_Form()->Show(request) != MESSAGE_BOX_UNAVAILABLE) return;
    }
    fprintf(stderr, "%s: %s\n", kAssertCaption, text);
    fflush(stderr);
}

void RollbackAssertFailed(const char* expression, const char* file, int32_t line)
{
    char text[1024];
    snprintf(text, sizeof text, "Assertion: %s @ %s:%d (pid:%u)", expression, file, line, RollbackProcessId());
    // Logged before the box, which may hold the process until someone answers it.
    RollbackLog("%s\n\n\n\n", text);
    RollbackAssertBox(text);
    exit(EXIT_FAILURE);
}

bool RollbackTracerAttached()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr) return false;
    char line[256];
    bool traced = false;
    while (fgets(line, sizeof line, status) != nullptr) {
        if (strncmp(line, "TracerPid:", 10) == 0) {
            traced = strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    fclose(status);
    return traced;
}

void RollbackDebugBreak()
{
    // The tracer is looked up on each call, so a debugger attached later is noticed too.
    if (RollbackTracerAttached()) raise(SIGTRAP);
}
