// The one runtime-error entry of the runner and of compiled game code.
//
// Once the game counts as loaded an error is thrown as the script exception
// OVQWLException, which game code may catch; one that nobody catches ends the
// game through VM_UncaughtException. Before that the error is shown (the
// "Code Error" dialog) and ends the game. While errors are suppressed an
// error only sets g_ErrorPending.
#pragma once

#include "runner/core/value/value.h"

struct VMContext;

// The script exception: holds the exception value, copied bit for bit. The
// value is a struct of class "OVQWLException" (OVQWLException_Create).
struct OVQWLException {
    RValue value;
};

extern bool g_ErrorsSuppressed;  // while set, an error only sets g_ErrorPending
extern bool g_ErrorPending;
extern bool g_ErrorOccurred;  // an error was reported or recorded
// Set once the game counts as loaded: from then on errors are thrown as
// OVQWLException. It stands for "the instance variable-name table exists"
// until loading sets it from there.
extern bool g_ErrorsThrow;
// The last recorded error text, null before the first.
extern RefString* g_LastErrorText;
// Set when an error ends the game; later errors are neither shown nor recorded.
extern bool g_ErrorAbortRequested;

// printf-style; the text is cut at 1023 characters.
void Error_Show(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text as it is (a '%' in it is not a format).
void Error_ShowText(const char* text);

// Builds the context of the error, then throws it (once loaded, unless
// noThrow) or shows it.
void Error_Report(const char* text, bool abort, bool noThrow);
// The showing half: the dialog (unless headless or turned off), the record,
// the "ERROR!!! :: " line, and with abort the end of the game.
void Error_Display(const char* text, bool abort);

// The fatal error of the bytecode machine. While errors are suppressed it
// only ends the machine's run; before loading it ends the process with -1.
void VM_Error(VMContext* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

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
