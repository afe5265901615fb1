/*
 * Formats into a 4096-byte buffer, cutting longer text, and flushes standard output after each
 * call.
 */
#include "runner/debug/tconsole.h"

#include <cstdarg>
#include <cstdio>

void TConsole::Output(const char* format, ...)
{
    char line[4096];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fputs(line, stdout);
    std::fflush(stdout);
}
