// Console objects: every developer-facing line of the runner goes through one.
#pragma once

#include <cstdint>

class tagIConsole {
public:
    virtual ~tagIConsole() = default;
    virtual bool IsAvailable() { return true; }
    // printf-style; callers end their lines with "\n" themselves.
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Drops everything it is given.
class DummyConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {}
};

// Collects text in memory; the error path builds an error's long message in one.
// Main thread only: every instance formats through one shared scratch buffer.
class TErrStreamConsole final : public tagIConsole {
public:
    static constexpr int32_t INITIAL_CAPACITY = 102400;
    // A single output longer than this is cut.
    static constexpr int32_t MAX_PIECE = 16383;

    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    // Owners read the text in place and may empty it by writing a terminator
    // at its start, so the length is always measured, never cached.
    const char* Text() const { return m_pText; }
    void Empty() { m_pText[0] = '\0'; }
    int32_t Capacity() const { return m_capacity; }

private:
    int32_t m_capacity;
    char* m_pText;
};

// The process consoles; they live for the whole run. Tests may point them
// elsewhere for a while.
extern tagIConsole* g_DebugConsole;
extern tagIConsole* g_OutputConsole;
// What the runner cannot do with the game: written to standard output, the
// debug output file and the debugger link while one is open.
extern tagIConsole* g_ErrorConsole;
// Start-up step names, registration areas and chunk names: dropped, unless
// a debug output file was named, which points this at the debug console.
extern tagIConsole* g_StartupConsole;

// Points g_StartupConsole at the debug console (true) or back at the console
// that drops everything (false).
void Console_RouteStartupToDebug(bool route);
