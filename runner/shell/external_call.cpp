// A named function of a named shared library, called with a text. Used by
// options.ini's "PreGraphicsInitFile": the library ships with the game, so
// loading it is the point; -ext turns every external call off.
#include "runner/shell/external_call.h"

#include "platform/kernel/library.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"

void External_CallLibraryFunction(const char* library, const char* function, const char* argument)
{
    if (g_RunnerOptions.externalCallsOff || library == nullptr || function == nullptr) return;
    const char* error = nullptr;
    void* handle = Library_Open(library, &error);
    if (handle == nullptr) {
        g_DebugConsole->Output("Could not load library %s: %s\n", library, error);
        return;
    }
    using TextFunction = void (*)(const char*);
    auto* entry = reinterpret_cast<TextFunction>(Library_Find(handle, function));
    if (entry == nullptr)
        g_DebugConsole->Output("Library %s has no function %s\n", library, function);
    else
        entry(argument != nullptr ? argument : "");
    // The library stays loaded: what it set up may outlive the call.
}
