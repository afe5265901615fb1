// The one runtime-error entry of the runner and of compiled game code.
#pragma once

#include "runner/core/value.h"

// The script exception: holds the exception value, copied bit for bit.
struct OVQWLException {
    RValue value;
};

extern bool g_ErrorsSuppressed;  // while set, an error only sets g_ErrorPending
extern bool g_ErrorPending;
extern bool g_ErrorOccurred;
// Set once the game counts as loaded: from then on errors are thrown as OVQWLException.
extern bool g_ErrorsThrow;

// printf-style; the text is cut at 1023 characters.
void Error_Show(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error_ShowText(const char* text);

// A tentative operation: errors inside the scope are only noted; the flags the
// scope found are put back when it ends.
class ErrorSuppressScope {
public:
    ErrorSuppressScope() : m_wasSuppressed(g_ErrorsSuppressed), m_wasPending(g_ErrorPending)
    {
        g_ErrorsSuppressed = true;
        g_ErrorPending = false;
    }
    ~ErrorSuppressScope()
    {
        g_ErrorsSuppressed = m_wasSuppressed;
        g_ErrorPending = m_wasPending;
    }
    ErrorSuppressScope(const ErrorSuppressScope&) = delete;
    ErrorSuppressScope& operator=(const ErrorSuppressScope&) = delete;

    bool Failed() const { return g_ErrorPending; }

private:
    bool m_wasSuppressed;
    bool m_wasPending;
};
