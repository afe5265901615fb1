// Shared by the text tests: a console that keeps what it is given.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "runner/core/console.h"

namespace text_test {

class CapturingConsole final : public tagIConsole {
public:
    // The attribute counts the hidden object argument as the first, so the format is argument 2
    // and the values start at 3.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        va_list arguments;
        va_start(arguments, format);
        // The first pass only measures. It uses up the argument list, which is why the list is
        // started again before the text is written.
        const int length = vsnprintf(nullptr, 0, format, arguments);
        va_end(arguments);
        std::string line(static_cast<size_t>(length), '\0');
        va_start(arguments, format);
        vsnprintf(line.data(), line.size() + 1, format, arguments);
        va_end(arguments);
        text += line;
    }
    std::string text;
};

// Stands in for g_DebugConsole for one scope.
class CaptureDebugConsole {
public:
    CaptureDebugConsole() : m_saved(g_DebugConsole) { g_DebugConsole = &console; }
    // This body runs before the members are destroyed, so the global pointer is restored while the
    // console still exists.
    ~CaptureDebugConsole() { g_DebugConsole = m_saved; }
    CaptureDebugConsole(const CaptureDebugConsole&) = delete;
    CaptureDebugConsole& operator=(const CaptureDebugConsole&) = delete;

    const std::string& Text() const { return console.text; }
    CapturingConsole console;

private:
    tagIConsole* m_saved;
};

}  // namespace text_test
