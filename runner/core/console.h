// Console objects: every developer-facing line of the runner goes through one.
#pragma once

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

// The process consoles; they live for the whole run.
extern tagIConsole* g_DebugConsole;
extern tagIConsole* g_OutputConsole;
extern tagIConsole* g_StartupConsole;
