// A console that keeps everything written to it, for tests that check what
// the runner reports.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "runner/core/console.h"

namespace test_support {

class CapturingConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        char line[4096];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        text += line;
    }
    std::string text;
};

}  // namespace test_support
