// Routines of native modules (shared objects beside the game) that game code
// calls: definition, lookup under the accepted symbol forms, calls with up to
// four numbers or texts or up to sixteen numbers, and release.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/routines.h"
#include "runner/core/value/value.h"

enum DllForm : int32_t { DLL_FORM_PLAIN = 0, DLL_FORM_DECORATED = 1, DLL_FORM_BUILTIN = 2 };

struct DLL_RFunction {
    std::string path;  // as DLL_Load resolved it
    void* module = nullptr;  // null once released
    std::string name;
    void* routine = nullptr;
    int32_t form = DLL_FORM_PLAIN;
    int32_t argumentCount = 0;
    uint32_t argumentFlags[16] = {};  // 1: a text
    uint32_t resultFlag = 0;  // 1: a text
};

// Index of the definition, -1 when the module or the routine is not found or
// the arguments break the limits (logged). The calling convention is ignored.
int32_t DLL_Define(const char* file, const char* name, int32_t callingConvention, int32_t argumentCount,
                   const bool* argumentFlags, bool resultIsText);
void* DLL_ResolveFunction(void* module, const char* path, const char* name, int32_t* form, int32_t argumentCount,
                          const bool* argumentFlags);
// Always writes the result: the real 0 unless the routine gave something else.
void DLL_Call(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args, RValue* result);
void DLL_Free(const char* path);
// Loads the module afresh (not entered in the table) and calls `function`
// with the text as its one argument: 0 when it ran, -1 when the module or the
// routine was not found.
int32_t DLL_RunPreGraphicsInit(const char* file, const char* function, const char* argument);
const DLL_RFunction* DLL_GetFunction(int32_t index);
// Shared objects cannot export names with '@' or a leading '?': a decorated
// name "?name@@..." is looked up as "name", and any '@' becomes '_'
// ("_add@16" is looked up as "_add_16").
std::string DLL_PlainSymbol(const char* name);
// Releases every module and forgets every definition (tests, process end).
void DLL_Reset();

// Loads a module from the game's folder only: the name as given, then for a
// ".dll" name "lib<base>.so", "<base>.so" and the "_x64" / "_arm" / "_arm64"
// variants. Writes the resolved path of the name as given to outPath. Null
// (logged with a diagnosis of the file) when nothing loads.
void* DLL_Load(const char* file, const char* function, bool reuse, std::string* outPath);
// Why a file does not load as a module: empty when nothing is wrong with it.
std::string DLL_DiagnoseFile(const char* path);
const char* DLL_MachineName(uint32_t machine);

// The signature of a routine the runner hands its callback routines to.
using DllRegisterCallbacks = void (*)(void*, void*, void*, void*);
