/*
 * Connects extension functions to DLL functions and calls them by id. Extension_Prepare needs the
 * package table already loaded; it sizes two parallel tables by the largest id and BindFile fills
 * them. Extension_Call and Extension_BoundIndex then read those tables, and RunFunctions uses them
 * for initialisers and finalisers that are not scripts. Preparing therefore comes before
 * initialising, and once the bindings are reset no id can be called until the next
 * Extension_Prepare.
 */
#include "runner/system/extension_runtime.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/script/script.h"
#include "runner/script/script_lookup.h"
#include "runner/system/dll_functions.h"
#include "runner/system/extension_interface.h"
#include "runner/system/extension_records.h"

namespace extension_runtime {

// Indexed by function id: the DLL function index, and -1 (none) or 0 (bound).
std::vector<int32_t> s_dllIndex;
// Always resized together with s_dllIndex; the callers check an id against this size and then
// index both.
std::vector<int32_t> s_binding;

// The id tables hold one entry per id up to the largest: a corrupt id must not
// make them huge.
constexpr int32_t kLargestId = 1 << 20;

// Only binding leaves these packages out. RunFunctions does not ask, so their initialisers and
// finalisers are still looked up.
bool Skipped(const CExtensionPackage& package) { return package.tag.Equals("OrvaGames"); }

// The three entry forms differ only in their result type; the runner drops it.
constexpr const char* kEntryNames[] = {
    "?OVExtensionInitialise@@YAXPEBUOVRunnerInterface@@_K@Z",
    "?OVExtensionInitialise@@YA_NPEBUOVRunnerInterface@@_K@Z",
    "?OVExtensionInitialise@@YANPEBUOVRunnerInterface@@_K@Z",
};
using EntryRoutine = void (*)(const OVRunnerInterface*, uint64_t);

// Defines the file's functions first and then calls the module's entry, so the ids are bound by
// the time module code runs here.
void BindFile(const CExtensionFile& file)
{
    const char* name = file.fileName.CStr();
    for (const auto& function : file.functions) {
        bool flags[17];
        // Seventeen flags are filled though a function stores 16 types: ArgumentType answers
        // number for index 16, so the last flag is always false.
        for (int32_t k = 0; k < 17; ++k) flags[k] = function->ArgumentType(k) == EXTENSION_TYPE_STRING;
        const int32_t index = DLL_Define(name, function->externalName.CStr(), function->callingKind == 12 ? 0 : 1,
                                         function->argumentCount, flags, function->returnType == EXTENSION_TYPE_STRING);
        // Negative ids and those Extension_Prepare found too large have no entry and must not
        // index the tables. If two functions share an id, the later one replaces the earlier.
        if (function->id >= 0 && static_cast<size_t>(function->id) < s_dllIndex.size()) {
            s_dllIndex[static_cast<size_t>(function->id)] = index;
            s_binding[static_cast<size_t>(function->id)] = 0;
        }
    }
    for (const char* entryName : kEntryNames) {
        const int32_t index = DLL_Define(name, entryName, 0, 0, nullptr, false);
        // A negative index means this form was not found, so the next name is tried. The first one
        // found is called and ends the loop, so the entry runs at most once per file.
        if (index < 0) continue;
        EntryRoutine entry = nullptr;
        const void* routine = DLL_GetFunction(index)->routine;
        // Copying the bytes turns the data pointer into a function pointer without a direct cast
        // between the two kinds.
        std::memcpy(&entry, &routine, sizeof(entry));
        // The table lives only for this turn of the loop, so a module has to copy what it wants to
        // keep. Its size goes along as the second argument.
        OVRunnerInterface table;
        ExtInterface_Fill(&table);
        entry(&table, sizeof(table));
        break;
    }
}

// The result and the rooted scratch instance an initialisation or
// finalisation call runs with. A failure's Error_Show throws the script
// exception once the game is loaded: the root and the result go all the same.
struct ScratchCall {
    RValue result;
    CInstance* instance = new CInstance(0.0f, 0.0f, 0, g_ObjectCount, false);
    ScratchCall()
    {
        RValue_InitUndefined(&result);
        // The root keeps the collector from freeing the instance while script or module code runs
        // with it.
        GC_AddRoot(instance);
    }
    ~ScratchCall()
    {
        GC_RemoveRoot(instance);
        RValue_Release(&result);
    }
    // A copy would remove the same root and release the same result twice.
    ScratchCall(const ScratchCall&) = delete;
    ScratchCall& operator=(const ScratchCall&) = delete;
};

// Goes through the files in table order and stops at the first failure, so later files are not
// run. A file that names no function is passed over.
bool RunFunctions(bool initialise)
{
    for (const auto& package : g_ExtensionPackages) {
        if (package == nullptr) continue;
        for (const auto& file : package->files) {
            const char* name = (initialise ? file->initName : file->finalName).CStr();
            if (name == nullptr || *name == '\0') continue;
            // Made anew for each file, so no result or instance state carries over to the next
            // one.
            ScratchCall call;
            RValue& result = call.result;
            CInstance* scratch = call.instance;
            bool ok = true;
            // A script takes precedence over a declared function: for "setup", "qwl_Script_setup"
            // is tried first, and only then a function "setup" from any file of the package.
            const std::string scriptName = std::string("qwl_Script_") + name;
            const int32_t script = Script_FindIndex(scriptName.c_str());
            if (script >= 0) {
                ok = Script_Execute(script, scratch, scratch, 0, &result, nullptr);
                if (!ok) Error_Show("%s failed in the extension script %s", initialise ? "Initialisation" : "Finalisation", name);
            } else if (const CExtensionFunction* function = package->FindFunction(name)) {
                const int32_t id = function->id;
                // A function that is declared but not bound is skipped quietly and does not count
                // as a failure; only a name found nowhere does.
                if (id >= 0 && static_cast<size_t>(id) < s_binding.size() && s_binding[static_cast<size_t>(id)] == 0)
                    DLL_Call(scratch, scratch, s_dllIndex[static_cast<size_t>(id)], 0, nullptr, &result);
            } else {
                Error_Show(initialise ? "Could not locate initialization function %s" : "Could not locate finalization function %s",
                           name);
                ok = false;
            }
            if (!ok) return false;
        }
    }
    return true;
}

}  // namespace extension_runtime

using extension_runtime::s_binding;
using extension_runtime::s_dllIndex;
using extension_runtime::kLargestId;

bool Extension_IsScriptFile(const char* fileName)
{
    if (fileName == nullptr) return false;
    // Only the last dot counts, and the match is a case-sensitive prefix: "a.b.qwl" and "a.qwlx"
    // pass, "a.QWL" and a name without a dot do not.
    const char* dot = std::strrchr(fileName, '.');
    return dot != nullptr && std::strncmp(dot + 1, "qwl", 3) == 0;
}

void Extension_Prepare()
{
    // Starting at 0 gives the tables at least one entry, even when no function has a usable id.
    int32_t largest = 0;
    for (const auto& package : g_ExtensionPackages) {
        if (package == nullptr || extension_runtime::Skipped(*package)) continue;
        for (const auto& file : package->files)
            for (const auto& function : file->functions) {
                if (function->id > kLargestId) {
                    g_DebugConsole->Output("Extension function %s has the id %d, beyond %d: not bound\n",
                                           function->name.present ? function->name.text.c_str() : "", function->id,
                                           kLargestId);
                    continue;
                }
                if (function->id > largest) largest = function->id;
            }
    }
    // Ids 3 and 7 give eight entries, 0 to 7, of which the six undeclared ones stay at -1.
    // Assigning also wipes the bindings of an earlier run.
    s_dllIndex.assign(static_cast<size_t>(largest) + 1, -1);
    s_binding.assign(static_cast<size_t>(largest) + 1, -1);
    for (const auto& package : g_ExtensionPackages) {
        if (package == nullptr || extension_runtime::Skipped(*package)) continue;
        for (const auto& file : package->files)
            if (!Extension_IsScriptFile(file->fileName.CStr())) extension_runtime::BindFile(*file);
    }
}

bool Extension_Initialise() { return extension_runtime::RunFunctions(true); }
bool Extension_Finalise() { return extension_runtime::RunFunctions(false); }

int32_t Extension_BoundIndex(int32_t id)
{
    // The range tests come first, since the last test indexes the table. Any id is out of range
    // while the tables are empty.
    if (id < 0 || static_cast<size_t>(id) >= s_binding.size() || s_binding[static_cast<size_t>(id)] != 0) return -1;
    return s_dllIndex[static_cast<size_t>(id)];
}

// Arguments are passed on as they come; argc is not compared with the declared argument count
// here.
int32_t Extension_Call(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args, RValue* result)
{
    if (id < 0 || static_cast<size_t>(id) >= s_binding.size() || s_binding[static_cast<size_t>(id)] != 0) return 0;
    DLL_Call(self, other, s_dllIndex[static_cast<size_t>(id)], argc, args, result);
    return 1;
}

// Only the id tables are emptied. The package records stay, so Extension_Prepare can build the
// tables again from them.
void Extension_ResetBindings()
{
    s_dllIndex.clear();
    s_binding.clear();
}
