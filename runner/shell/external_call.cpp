// A named function of a named shared library, called with a text. Used by
// options.ini's "PreGraphicsInitFile": the library ships with the game, so
// loading it is the point; -ext turns every external call off.
#include <dlfcn.h>

#include "runner/core/console.h"
#include "runner/core/command_line.h"
#include "runner/shell/external_call.h"

void External_CallLibraryFunction(const char* library, const char* function, const char* argument)
{
    if (g_RunnerOptions.externalCallsOff || library == nullptr || function == nullptr) return;
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        g_DebugConsole->Output("Could not load library %s: %s\n", library, dlerror());
        return;
    }
    using TextFunction = void (*)(const char*);
    auto* entry = reinterpret_cast<TextFunction>(dlsym(handle, function));
    if (entry == nullptr)
        g_DebugConsole->Output("Library %s has no function %s\n", library, function);
    else
        entry(argument != nullptr ? argument : "");
    // The library stays loaded: what it set up may outlive the call.
}
