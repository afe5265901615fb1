// The rollback library's own log and assertion handler, apart from the
// runner's debug console. The log is off unless the environment switches it
// on; an assertion reports a broken library invariant and ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads an environment variable as a flag: a non-zero leading integer, or the
// word "true" in any letter case; unset or empty is false.
bool RollbackEnvFlag(const char* name);

// printf-style line prefixed with the seconds and milliseconds since the first
// line; the message carries its own line end. Off unless `ggpo_log` is a flag;
// with `ggpo_log_file` as well it goes to "log-<pid>.log" instead of stdout.
void RollbackLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The "<s>.<ms> : " prefix of a line written `elapsedMs` after the first one.
void RollbackLog_FormatPrefix(uint32_t elapsedMs, char* out, size_t capacity);

uint32_t RollbackProcessId();

// Shows an assertion's text in a warning message box captioned "GGPO
// Assertion Failed"; headless, or with no screen for a box, as a line on
// standard error.
void RollbackAssertBox(const char* text);

// A failed library invariant: logged, shown, and the process ends with a
// non-zero exit code (a broken invariant is a failure, never a success).
[[noreturn]] void RollbackAssertFailed(const char* expression, const char* file, int32_t line);

// `text` is the expression as the report names it.
#define ROLLBACK_ASSERT(condition, text, file, line) \
    do { \
        if (!(condition)) RollbackAssertFailed(text, file, line); \
    } while (false)

// Stops in an attached debugger. Without one a trap would end the process, so
// nothing happens and the caller goes on.
void RollbackDebugBreak();
// True when /proc/self/status names a tracer.
bool RollbackTracerAttached();
