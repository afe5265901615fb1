/*
 * Script-facing wrappers that check arguments, then hand the work to the extension records or to
 * the DLL layer. The extension_get routines and extension_exists first go through Package, which
 * turns the package name in argument 0 into an index; the getters then let the record lookup write
 * the result. The external routines follow another path: external_define registers a native
 * function and yields an index, and external_call passes that index on with the remaining
 * arguments. external_free works from a file path instead of that index.
 */
#include "runner/system/extension_builtins.h"

#include "runner/core/command_line.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/system/dll_functions.h"
#include "runner/system/extension_records.h"

namespace extension_builtins {

// The package index of the first argument, or false (message raised) for a
// wrong argument count.
bool Package(int32_t argc, RValue* args, int32_t wanted, const char* message, int32_t* package)
{
    if (argc != wanted) {
        Error_Show("%s", message);
        return false;
    }
    *package = Extension_FindPackage(Arg_GetString(args, 0));
    // True means only that the argument count was right; a name that matches no package still gets
    // here, with the index the lookup gave for it.
    return true;
}

// Native modules are refused in live-wallpaper mode.
void RefuseInWallpaper(const char* name)
{
    if (g_RunnerOptions.wallpaper) Error_Show("Error :: %s invalid in a Live Wallpaper\n", name);
}

}  // namespace extension_builtins

using extension_builtins::Package;

void F_ExtensionExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t package = -1;
    if (!Package(argc, args, 1, "extension_exists() - requires one argument to be passed in", &package)) return;
    // A negative index is how the lookup reports an unknown name, so index 0 counts as an existing
    // package.
    RValue_AssignReal(&result, package >= 0 ? 1.0 : 0.0);
}

void F_ExtensionGetVersion(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t package = -1;
    if (Package(argc, args, 1, "extension_get_version() - requires one argument to be passed in", &package))
        Extension_GetVersion(package, &result);
}

void F_ExtensionGetOptions(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t package = -1;
    if (Package(argc, args, 1, "extension_get_options() - requires one argument to be passed in", &package))
        Extension_GetOptions(package, &result);
}

void F_ExtensionGetOptionCount(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t package = -1;
    if (Package(argc, args, 1, "extension_get_option_count() - requires one argument to be passed in", &package))
        Extension_GetOptionCount(package, &result);
}

void F_ExtensionGetOptionNames(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t package = -1;
    if (Package(argc, args, 1, "extension_get_option_names() - requires one argument to be passed in", &package))
        Extension_GetOptionNames(package, &result);
}

void F_ExtensionGetOptionValue(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t package = -1;
    if (Package(argc, args, 2, "extension_get_option_value() - requires two arguments to be passed in", &package))
        Extension_GetOptionValue(package, Arg_GetString(args, 1), &result);
}

void F_ExternalDefine(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    extension_builtins::RefuseInWallpaper("external_define");
    // Set before the checks, so that each early return below leaves -1 as the script's answer.
    RValue_AssignReal(&result, -1.0);
    // The count is tested first because argument 4 is read only when it exists. With 2 in argument
    // 4, argc must be 2 + 5 = 7.
    if (argc < 5 || argc != Arg_GetInt32(args, 4) + 5) {
        Error_Show("Wrong number of arguments to external_define()");
        return;
    }
    const char* file = Arg_GetString(args, 0);
    const char* name = Arg_GetString(args, 1);
    const int32_t convention = Arg_GetInt32(args, 2);
    const int32_t resultType = Arg_GetInt32(args, 3);
    const int32_t n = argc - 5;
    // Must come before the loop, which writes flags[k] into an array of 16.
    if (n >= 17) {
        Error_Show("DLL functions can have at most 16 arguments");
        return;
    }
    bool flags[16] = {};
    for (int32_t k = 0; k < n; ++k) {
        const int32_t type = Arg_GetInt32(args, 5 + k);
        // The limit on text arguments starts at five: with n = 4 each may be text, with n = 5 a
        // single nonzero type ends the definition.
        if (n >= 5 && type != 0) {
            Error_Show("DLL functions with more than 4 arguments cannot have string arguments");
            return;
        }
        flags[k] = type == 1;
    }
    const int32_t index = DLL_Define(file, name, convention, n, flags, resultType == 1);
    RValue_AssignReal(&result, static_cast<double>(index));
    if (index == -1) Error_Show("Error defining an external function.");
}

void F_ExternalCall(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    extension_builtins::RefuseInWallpaper("external_call");
    // Without the index there is nothing to call.
    if (argc < 1) {
        RValue_AssignReal(&result, -1.0);
        return;
    }
    const int32_t index = Arg_GetInt32(args, 0);
    if (index < 0) {
        RValue_AssignReal(&result, -1.0);
        return;
    }
    // The index is taken off the front: external_call(3, a, b) calls function 3 with two
    // arguments, starting at a.
    DLL_Call(self, other, index, argc - 1, args + 1, &result);
}

void F_ExternalFree(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    extension_builtins::RefuseInWallpaper("external_free");
    const char* path = Arg_GetString(args, 0);
    if (path != nullptr) DLL_Free(path);
}
