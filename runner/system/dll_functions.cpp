/*
 * Keeps a table of native routines in which a record's position is the index game code calls it
 * by. DLL_Define loads the module, finds the symbol and fills a record; DLL_Call looks the record
 * up, converts the arguments and stores the outcome. DLL_Free closes a module but leaves its
 * records in place with a null module, so indices stay valid and a later definition of the same
 * path and name binds the same slot again. Only DLL_Reset empties the table.
 */
#include "runner/system/dll_functions.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/script/argument_getters.h"
#include "runner/system/dll_invoke.h"

namespace dll_functions {

// Records are held by pointer so that their addresses, which DLL_GetFunction gives out, survive
// the growth of the vector.
std::vector<std::unique_ptr<DLL_RFunction>> s_table;

// The symbol a routine of the built-in signature
// void name(RValue&, CInstance*, CInstance*, int, RValue*) exports.
std::string BuiltinSymbol(const char* name)
{
    // The C++ ABI's mangled name, with the length in front: "add" becomes
    // "_Z3addR6RValueP9CInstanceS2_iPS_". S2_ and S_ refer back to CInstance* and RValue, so
    // changing the parameter list changes the whole suffix.
    return "_Z" + std::to_string(std::strlen(name)) + name + "R6RValueP9CInstanceS2_iPS_";
}

bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL || kind == VALUE_REF;
}

void StoreResult(const DllResult& out, bool textResult, RValue* result)
{
    if (!textResult) {
        RValue_AssignReal(result, out.number);
        return;
    }
    // A null text reads as the empty string; the module keeps its own text.
    RValue_SetString(result, out.text != nullptr ? out.text : "");
}

}  // namespace dll_functions

using dll_functions::s_table;

std::string DLL_PlainSymbol(const char* name)
{
    std::string plain = name;
    if (plain.size() > 1 && plain[0] == '?') {
        // "?add@@YAXH@Z" has its "@@" at 4, so three characters from position 1 give "add".
        // Without "@@" everything after the '?' is kept.
        const size_t end = plain.find("@@");
        return plain.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    for (char& c : plain)
        if (c == '@') c = '_';
    return plain;
}

void* DLL_ResolveFunction(void* module, const char* path, const char* name, int32_t* form, int32_t argumentCount,
                          const bool* argumentFlags)
{
    // The forms are tried from plain to decorated to built-in, and the first symbol found decides
    // how DLL_Call will call the routine.
    if (module == nullptr || name == nullptr) return nullptr;
    if (void* routine = dlsym(module, DLL_PlainSymbol(name).c_str())) {
        *form = DLL_FORM_PLAIN;
        return routine;
    }
    int32_t bytes = 0;
    // The decorated suffix counts argument bytes, 4 for a text and 8 for a number: one text and
    // two numbers make 20, so "name" is looked up as "_name_20". Without flags every argument
    // counts as a number.
    for (int32_t k = 0; k < argumentCount && k < 16; ++k) bytes += (argumentFlags != nullptr && argumentFlags[k]) ? 4 : 8;
    char decorated[512];
    std::snprintf(decorated, sizeof(decorated), "_%s@%d", name, bytes);
    if (void* routine = dlsym(module, DLL_PlainSymbol(decorated).c_str())) {
        *form = DLL_FORM_DECORATED;
        return routine;
    }
    if (void* routine = dlsym(module, dll_functions::BuiltinSymbol(name).c_str())) {
        *form = DLL_FORM_BUILTIN;
        return routine;
    }
    // Without flags there are no types to report, so the failure is silent here.
    if (argumentFlags == nullptr) return nullptr;
    std::string types;
    for (int32_t k = 0; k < argumentCount && k < 16; ++k) {
        if (k > 0) types += ", ";
        types += argumentFlags[k] ? '1' : '0';
    }
    g_OutputConsole->Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", name, path,
                            types.c_str());
    return nullptr;
}

int32_t DLL_Define(const char* file, const char* name, int32_t /*callingConvention*/, int32_t argumentCount,
                   const bool* argumentFlags, bool resultIsText)
{
    if (file == nullptr || name == nullptr) return -1;
    // Sixteen is the size of the record's flag array and of the argument arrays in DLL_Call.
    if (argumentCount > 16) {
        g_DebugConsole->Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n", name,
                               argumentCount);
        return -1;
    }
    if (argumentCount < 0) argumentCount = 0;
    // Texts can only be passed among the first four arguments, because longer lists go through
    // DLL_InvokeNumbers, which takes numbers alone.
    if (argumentCount > 4 && argumentFlags != nullptr)
        for (int32_t k = 0; k < argumentCount; ++k)
            if (argumentFlags[k]) {
                g_DebugConsole->Output(
                    "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n", name);
                return -1;
            }
    std::string path;
    // Reuse is on, so a module already open under the same resolved path is shared. That path, not
    // the file name as given, is the key used below.
    void* module = DLL_Load(file, name, true, &path);
    if (module == nullptr) return -1;
    int32_t index = -1;
    for (size_t i = 0; i < s_table.size(); ++i)
        if (s_table[i]->path == path && s_table[i]->name == name) index = static_cast<int32_t>(i);
    DLL_RFunction* record = index >= 0 ? s_table[static_cast<size_t>(index)].get() : nullptr;
    // A new definition, or one whose module was released since: bind it afresh.
    if (record == nullptr || record->module == nullptr) {
        // The symbol is resolved before a record is added, so a failed lookup leaves the table as
        // it was.
        int32_t form = DLL_FORM_PLAIN;
        void* routine = DLL_ResolveFunction(module, path.c_str(), name, &form, argumentCount, argumentFlags);
        if (routine == nullptr) return -1;
        if (record == nullptr) {
            s_table.push_back(std::make_unique<DLL_RFunction>());
            record = s_table.back().get();
            index = static_cast<int32_t>(s_table.size() - 1);
            record->path = path;
            record->name = name;
        }
        record->module = module;
        record->routine = routine;
        record->form = form;
    }
    // These are overwritten even when the binding is kept: defining the same routine again changes
    // the signature behind the index callers already hold.
    record->argumentCount = argumentCount;
    for (int32_t k = 0; k < 16; ++k)
        record->argumentFlags[k] = (k < argumentCount && argumentFlags != nullptr && argumentFlags[k]) ? 1u : 0u;
    record->resultFlag = resultIsText ? 1u : 0u;
    // Any name containing this text is called at once, during the definition and again on each
    // repeated one, to receive the runner's callbacks.
    if (std::strstr(name, "RegisterCallbacks") != nullptr) {
        // The typed pointers make the compiler check each callback's signature before it is
        // reduced to a void*. The order of the four slots is what the module relies on.
        HTTP_REQ_CONTEXT* (*post)(int32_t, int32_t) = AsyncEvent_Post;
        int32_t (*create)(int32_t, ...) = DsMap_CreateFromPairs;
        bool (*addDouble)(int32_t, const char*, double) = DsMap_AddDouble;
        bool (*addString)(int32_t, const char*, const char*) = DsMap_AddString;
        void* routines[4];
        std::memcpy(&routines[0], &post, sizeof(void*));
        std::memcpy(&routines[1], &create, sizeof(void*));
        std::memcpy(&routines[2], &addDouble, sizeof(void*));
        std::memcpy(&routines[3], &addString, sizeof(void*));
        DllRegisterCallbacks registerCallbacks = nullptr;
        std::memcpy(&registerCallbacks, &record->routine, sizeof(void*));
        registerCallbacks(routines[0], routines[1], routines[2], routines[3]);
    }
    return index;
}

const DLL_RFunction* DLL_GetFunction(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= s_table.size()) return nullptr;
    return s_table[static_cast<size_t>(index)].get();
}

void DLL_Call(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args, RValue* result)
{
    // Written first, so each early return below leaves the real 0.
    RValue_AssignReal(result, 0.0);
    const DLL_RFunction* record = DLL_GetFunction(index);
    if (record == nullptr || record->module == nullptr) return;
    // A built-in routine takes the values unconverted and writes the result itself, so the
    // declared argument count plays no part.
    if (record->form == DLL_FORM_BUILTIN) {
        BuiltinRoutine routine = nullptr;
        std::memcpy(&routine, &record->routine, sizeof(routine));
        routine(*result, self, other, argc, args);
        return;
    }
    if (argc != record->argumentCount || g_RunnerOptions.externalCallsOff) return;
    double numbers[16] = {};
    const char* texts[16] = {};
    // Both arrays are filled by position and the record's flags choose between them later. A value
    // of the wrong kind therefore arrives as 0 or as a null text.
    for (int32_t k = 0; k < argc && k < 16; ++k) {
        const RValue& value = args[k];
        const uint32_t kind = RValue_Kind(&value);
        if (dll_functions::IsNumberKind(kind)) numbers[k] = Arg_GetReal(args, k);
        if (value.kind == VALUE_PTR)
            texts[k] = static_cast<const char*>(value.ptr);
        else if (kind == VALUE_STRING)
            texts[k] = value.str != nullptr ? value.str->m_pText : nullptr;
    }
    const bool textResult = record->resultFlag != 0;
    const DllResult out = argc <= 4
        ? DLL_InvokeMixed(record->routine, argc, record->argumentFlags, numbers, texts, textResult)
        : DLL_InvokeNumbers(record->routine, argc, numbers, textResult);
    dll_functions::StoreResult(out, textResult, result);
}

void DLL_Free(const char* path)
{
    if (path == nullptr) return;
    void* released = nullptr;
    for (auto& record : s_table) {
        if (record->path != path || record->module == nullptr) continue;
        // Records of one path can share a handle, so it is closed at the first match and the
        // others only drop their pointer.
        if (released == nullptr) {
            released = record->module;
            dlclose(released);
        }
        record->module = nullptr;
    }
}

void DLL_Reset()
{
    // DLL_Free clears the module in the other records of that path too, so this loop then passes
    // over them. After the clear, indices start from 0 again.
    for (auto& record : s_table)
        if (record->module != nullptr) DLL_Free(record->path.c_str());
    s_table.clear();
}
