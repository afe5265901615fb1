#include "runner/core/tconsole.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/core/memory/memory_manager.h"

namespace {

// Paths are set at start-up, before other threads write lines.
char* s_outputFile = nullptr;
char* s_debugOutputFile = nullptr;
std::atomic<bool> s_systemDebugOutput{false};
std::atomic<ConsoleLogHook> s_logHook{nullptr};
std::atomic<ConsoleLogHook> s_linkHook{nullptr};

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
    std::FILE* file = std::fopen(path, "a+");
    if (file == nullptr) return;
    std::fputs(line, file);
    std::fclose(file);
}

}  // namespace

void Console_SetOutputFile(const char* path) { ReplacePath(&s_outputFile, path); }

void Console_SetDebugOutputFile(const char* path) { ReplacePath(&s_debugOutputFile, path); }

void Console_SetSystemDebugOutput(bool on) { s_systemDebugOutput.store(on, std::memory_order_relaxed); }

void Console_SetLogHook(ConsoleLogHook hook) { s_logHook.store(hook, std::memory_order_release); }

void Console_SetLinkHook(ConsoleLogHook hook) { s_linkHook.store(hook, std::memory_order_release); }

size_t Console_TerminalText(const char* line, char* out, size_t capacity)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    size_t length = 0;
    const auto put = [&](const char* text, size_t count) {
        if (capacity - length <= count) return false;
        std::memcpy(out + length, text, count);
        length += count;
        return true;
    };
    for (const auto* p = reinterpret_cast<const unsigned char*>(line); *p != 0; ++p) {
        bool fits = true;
        if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r')) {
            fits = put("\n", 1);
            ++p;
        } else if (p[0] == '\n' || p[0] == '\t' || (p[0] >= 0x20 && p[0] != 0x7F && p[0] != 0xC2)) {
            fits = put(reinterpret_cast<const char*>(p), 1);
        } else if (p[0] == 0xC2 && (p[1] < 0x80 || p[1] > 0x9F)) {
            fits = put(reinterpret_cast<const char*>(p), 1);  // a UTF-8 lead byte, not a C1 control
        } else if (p[0] == 0xC2) {
            const char escape[] = {'\\', 'u', '0', '0', kHex[p[1] >> 4], kHex[p[1] & 15]};
            fits = put(escape, sizeof escape);
            ++p;
        } else {
            const char escape[] = {'\\', 'x', kHex[p[0] >> 4], kHex[p[0] & 15]};
            fits = put(escape, sizeof escape);
        }
        if (!fits) break;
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
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);

    if (ConsoleLogHook hook = s_logHook.load(std::memory_order_acquire)) hook(line);
    const bool error = m_kind == Kind::Error;
    if (error)
        if (ConsoleLogHook hook = s_linkHook.load(std::memory_order_acquire)) hook(line);
    const char* logFile = m_kind == Kind::Output ? s_outputFile : s_debugOutputFile;
    if (logFile != nullptr) AppendToFile(logFile, line);
    char text[kTerminalTextBytes];
    const size_t length = Console_TerminalText(line, text, sizeof text);
    if (error || s_systemDebugOutput.load(std::memory_order_relaxed)) {
        std::fwrite(text, 1, length, stderr);
        std::fflush(stderr);
    }
    if (error) return;
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}
