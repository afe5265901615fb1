/*
 * Formats an error, then either throws it as OVQWLException or prints it and sets g_ErrorOccurred,
 * depending on g_ErrorsThrow. Suppressed errors stop before formatting.
 */
#include "runner/core/error.h"

#include <cstdarg>
#include <cstdio>

#include "runner/core/console.h"

bool g_ErrorsSuppressed = false;
bool g_ErrorPending = false;
bool g_ErrorOccurred = false;
bool g_ErrorsThrow = false;

namespace {

void Error_Report(const char* text)
{
    if (g_ErrorsThrow) {
        OVQWLException exception;
        RValue_InitString(&exception.value, text);
        throw exception;
    }
    g_OutputConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;
}

}  // namespace

void Error_Show(const char* format, ...)
{
    if (g_ErrorsSuppressed) {
        g_ErrorPending = true;
        return;
    }
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Set before reporting, since a throw leaves this function and the code that catches it can
    // then still read the flag.
    g_ErrorPending = true;
    Error_Report(text);
}

void Error_ShowText(const char* text) { Error_Show("%s", text != nullptr ? text : ""); }
