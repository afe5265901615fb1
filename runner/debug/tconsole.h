// The process consoles' output: standard output plus the log file of the console.
#pragma once

#include "runner/core/console.h"

class TConsole final : public tagIConsole {
public:
    explicit TConsole(bool debug) : m_debug(debug) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    bool m_debug;
};
