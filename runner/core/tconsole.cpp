/*
 * Formats a console line once into a stack buffer and passes it on in a fixed order: the hooks,
 * standard error, the log file, then standard output. Only standard output gets folded line ends;
 * the others take the line as formatted. The setters change shared state that Output reads on
 * every call. The hooks and the flag are atomic, while the two path strings are plain pointers and
 * must be set before other threads write lines.
 */
#include "runner/core/tconsole.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"

namespace {

// Paths are set at start-up, before other threads write lines.
char* s_outputFile = nullptr;
char* s_debugOutputFile = nullptr;
std::atomic<bool> s_systemDebugOutput{false};
std::atomic<ConsoleLogHook> s_logHook{nullptr};
std::atomic<ConsoleLogHook> s_linkHook{nullptr};

// The old string is freed before the new one is copied, so path must not point into the slot's own
// string.
void ReplacePath(char** slot, const char* path)
{
    MM_Free(*slot);
    *slot = nullptr;
    if (path == nullptr || path[0] == '\0') return;
    const size_t length = std::strlen(path);
    *slot = static_cast<char*>(MM_Alloc(length + 1));
    std::memcpy(*slot, path, length + 1);
}

void AppendToFile(const char* path, const char* line)
{
    // A file that cannot be opened drops the line silently, and the other outputs still get it.
    std::FILE* file = std::fopen(path, "a+");
    if (file == nullptr) return;
    std::fputs(line, file);
    std::fclose(file);
}

}  // namespace

void Console_SetOutputFile(const char* path) { ReplacePath(&s_outputFile, path); }

void Console_SetDebugOutputFile(const char* path)
{
    ReplacePath(&s_debugOutputFile, path);
    // The lines asked for by naming the file: those of the start-up console too.
    Console_RouteStartupToDebug(s_debugOutputFile != nullptr);
}

void Console_SetSystemDebugOutput(bool on) { s_systemDebugOutput.store(on, std::memory_order_relaxed); }

void Console_SetLogHook(ConsoleLogHook hook) { s_logHook.store(hook, std::memory_order_release); }

void Console_SetLinkHook(ConsoleLogHook hook) { s_linkHook.store(hook, std::memory_order_release); }

size_t Console_FoldLineEnds(const char* line, char* out, size_t capacity)
{
    size_t length = 0;
    // One byte stays reserved for the terminator, so capacity must be at least 1. Looking at p[1]
    // is fine because at worst it is the terminator. "a\r\nb" becomes "a\nb" with length 3.
    for (const char* p = line; *p != '\0' && length + 1 < capacity; ++p) {
        if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r')) {
            out[length++] = '\n';
            ++p;
        } else {
            out[length++] = *p;
        }
    }
    out[length] = '\0';
    return length;
}

void TConsole::Output(const char* format, ...)
{
    if (format == nullptr) return;
    char line[LINE_CAPACITY];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 4095 characters plus the terminator.
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);

    // The hook is loaded once into a local, so clearing it on another thread between the test and
    // the call cannot lead to a null call.
    if (ConsoleLogHook hook = s_logHook.load(std::memory_order_acquire)) hook(line);
    if (m_kind == Kind::Error)
        if (ConsoleLogHook hook = s_linkHook.load(std::memory_order_acquire)) hook(line);
    // Standard error stands for the system's debug output, which takes the line as formatted.
    if (s_systemDebugOutput.load(std::memory_order_relaxed)) {
        std::fputs(line, stderr);
        std::fflush(stderr);
    }
    const char* logFile = m_kind == Kind::Output ? s_outputFile : s_debugOutputFile;
    if (logFile != nullptr) AppendToFile(logFile, line);
    // Folding never lengthens a line, so a buffer of the same size holds all of it.
    char text[LINE_CAPACITY];
    const size_t length = Console_FoldLineEnds(line, text, sizeof text);
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}
