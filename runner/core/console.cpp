/*
 * Holds the process-wide consoles behind four replaceable pointers, and the console that gathers
 * text in memory. Callers write through the pointers, so redirecting one takes effect at the next
 * line written. The in-memory console formats each piece into a shared scratch buffer, then
 * appends it to its own growing text.
 */
#include "runner/core/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/tconsole.h"

namespace {
// Constant-initialised, so that code running before main can write lines.
constinit TConsole s_debugConsole(true);
constinit TConsole s_outputConsole(false);
constinit TConsole s_errorConsole(TConsole::Kind::Error);
constinit DummyConsole s_startupConsole;

char s_errStreamScratch[TErrStreamConsole::MAX_PIECE + 1];
}  // namespace

tagIConsole* g_DebugConsole = &s_debugConsole;
tagIConsole* g_OutputConsole = &s_outputConsole;
tagIConsole* g_ErrorConsole = &s_errorConsole;
tagIConsole* g_StartupConsole = &s_startupConsole;

void Console_RouteStartupToDebug(bool route)
{
    g_StartupConsole = route ? static_cast<tagIConsole*>(&s_debugConsole) : &s_startupConsole;
}

TErrStreamConsole::TErrStreamConsole() : m_capacity(INITIAL_CAPACITY)
{
    m_pText = static_cast<char*>(MM_Alloc(static_cast<uint64_t>(m_capacity)));
    m_pText[0] = '\0';
}

TErrStreamConsole::~TErrStreamConsole() { MM_Free(m_pText); }

void TErrStreamConsole::Output(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(s_errStreamScratch, sizeof s_errStreamScratch, format, arguments);
    va_end(arguments);

    // Measured from the buffer because vsnprintf returns the uncut length, which can exceed what
    // was stored.
    const size_t added = std::strlen(s_errStreamScratch);
    const size_t length = std::strlen(m_pText);
    // With 102300 bytes held and 200 added, 102502 reaches the capacity of 102400, so it grows to
    // 103624.
    if (length + added + 2 >= static_cast<size_t>(m_capacity)) {
        m_capacity += 1024 + static_cast<int32_t>(added);
        m_pText = static_cast<char*>(MM_ReAlloc(m_pText, static_cast<uint64_t>(m_capacity)));
    }
    std::memcpy(m_pText + length, s_errStreamScratch, added + 1);
}
