// The pre-graphics start of native extensions: options.ini names a module
// (or several, split at '|', the first one present wins) whose routine runs
// with one text before graphics start. Like every module, it is loaded from
// the save area when that holds the file, else from the game's folder.
#include <cstring>
#include <string>

#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/core/routines.h"
#include "runner/storage/load_save.h"
#include "runner/system/dll_functions.h"
#include "runner/system/dll_invoke.h"
#include "runner/system/extension_runtime.h"

int32_t DLL_RunPreGraphicsInit(const char* file, const char* function, const char* argument)
{
    std::string path;
    void* module = DLL_Load(file, function, false, &path);
    if (module == nullptr) return -1;
    const bool textArgument[1] = {true};
    int32_t form = DLL_FORM_PLAIN;
    void* routine = DLL_ResolveFunction(module, path.c_str(), function, &form, 1, textArgument);
    if (routine == nullptr) return -1;
    const char* text = argument != nullptr ? argument : "";
    if (form == DLL_FORM_BUILTIN) {
        BuiltinRoutine builtin = nullptr;
        std::memcpy(&builtin, &routine, sizeof(builtin));
        RValue result{};
        RValue value{};
        RValue_SetString(&value, text);
        builtin(result, nullptr, nullptr, 1, &value);
        RValue_Free(&value);
        RValue_Free(&result);
        return 0;
    }
    const uint32_t flags[1] = {1};
    const double numbers[1] = {0.0};
    const char* const texts[1] = {text};
    DLL_InvokeMixed(routine, 1, flags, numbers, texts, false);
    // The module stays loaded: what it set up outlives the call.
    return 0;
}

void Extension_PreGraphicsInit(const char* files, const char* function, const char* argument)
{
    const std::string list = files != nullptr ? files : "";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t bar = list.find('|', start);
        const std::string piece = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!piece.empty() && (LoadSave_SaveFileExists(piece.c_str()) || LoadSave_BundleFileExists(piece.c_str()))) {
            DLL_RunPreGraphicsInit(piece.c_str(), function, argument);
            return;
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    g_DebugConsole->Output("Failed to initialized extension, tried files: %s.\n", list.c_str());
}
