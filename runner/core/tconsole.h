// The process consoles' output: the debug overlay's log window, the system's
// debug output, the console's log file and standard output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/core/console.h"

class TConsole final : public tagIConsole {
public:
    // Lines are cut to this many characters.
    static constexpr int LINE_CAPACITY = 4096;
    // Every console writes to standard output; the error console also to the
    // debugger link. The error and debug consoles append to the debug output
    // file, the output console to the output file.
    enum class Kind : uint8_t { Output, Debug, Error };

    // debug: this is the debug console, whose log file is the debug output file.
    constexpr explicit TConsole(bool debug) : m_kind(debug ? Kind::Debug : Kind::Output) {}
    constexpr explicit TConsole(Kind kind) : m_kind(kind) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    Kind m_kind;
};

// Receives every line of the process consoles once the debug overlay has set it.
using ConsoleLogHook = void (*)(const char* line);

// The output settings the command line and debug_event set. A null or empty
// path switches that log file off. Log files are opened and closed for every
// line, so a file stays complete if the program dies.
void Console_SetOutputFile(const char* path);  // -output: the output console's file
// -debugoutput: the debug console's file; start-up lines then go to the debug
// console too.
void Console_SetDebugOutputFile(const char* path);
// -outputdebugstring, and debug_event "OutputDebugOn"/"OutputDebugOff": every
// line also goes, as formatted, to standard error, which stands for the
// system debug output.
void Console_SetSystemDebugOutput(bool on);
void Console_SetLogHook(ConsoleLogHook hook);
// Receives every line of the error console while a debugger link is open;
// the link sets it when it opens and clears it when it closes.
void Console_SetLinkHook(ConsoleLogHook hook);

// The line as standard output gets it: each CR LF and LF CR pair reduced to
// one LF, every other character unchanged. Written into out (capacity bytes,
// terminated); returns the length.
size_t Console_FoldLineEnds(const char* line, char* out, size_t capacity);
