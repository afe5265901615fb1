#include "runner/core/console.h"

#include "runner/debug/tconsole.h"

namespace {
TConsole s_debugConsole(true);
TConsole s_outputConsole(false);
DummyConsole s_startupConsole;
}  // namespace

tagIConsole* g_DebugConsole = &s_debugConsole;
tagIConsole* g_OutputConsole = &s_outputConsole;
tagIConsole* g_StartupConsole = &s_startupConsole;
