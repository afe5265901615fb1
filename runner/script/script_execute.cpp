// Running a script by index.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/profile_marks.h"
#include "runner/core/value/value.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"

// Runs a script from its slot or id, as a compiled routine or as bytecode, whichever its record
// holds. Script_Execute finds the record and saves the running frame's arguments; compiled code
// then gets an array of pointers, while RunBytecode publishes the values in the two globals that
// the bytecode machine reads. The saved globals come back on return, so scripts can call one
// another to any depth.
RValue* g_pCurrentArguments = nullptr;
int32_t g_CurrentArgumentCount = 0;

namespace {

// Puts the running frame's arguments back however the script is left.
class CurrentArgumentsScope {
public:
    CurrentArgumentsScope() : m_arguments(g_pCurrentArguments), m_count(g_CurrentArgumentCount) {}
    ~CurrentArgumentsScope()
    {
        g_pCurrentArguments = m_arguments;
        g_CurrentArgumentCount = m_count;
    }
    CurrentArgumentsScope(const CurrentArgumentsScope&) = delete;
    CurrentArgumentsScope& operator=(const CurrentArgumentsScope&) = delete;

private:
    RValue* m_arguments;
    int32_t m_count;
};

// Compiled code takes its arguments as pointers; a short list needs no allocation.
class ArgumentPointers {
public:
    ArgumentPointers(int32_t argc, RValue* arguments)
        : m_pointers(argc <= kInline ? m_inline
                                     : static_cast<RValue**>(MM_Alloc(sizeof(RValue*) * static_cast<uint64_t>(argc))))
    {
        // The pointers lead to the caller's own values, so a write through them changes those;
        // this path releases none of them.
        for (int32_t i = 0; i < argc; ++i) m_pointers[i] = &arguments[i];
    }
    ~ArgumentPointers()
    {
        if (m_pointers != m_inline) MM_Free(m_pointers);
    }
    ArgumentPointers(const ArgumentPointers&) = delete;
    ArgumentPointers& operator=(const ArgumentPointers&) = delete;

    RValue** get() { return m_pointers; }

private:
    static constexpr int32_t kInline = 16;
    RValue* m_inline[kInline];
    RValue** m_pointers;
};

void RunBytecode(CScript* script, CInstance* self, CInstance* other, int32_t argc, RValue* result, RValue* arguments)
{
    CCode* code = script->GetCode();
    g_pCurrentArguments = arguments;
    g_CurrentArgumentCount = argc;
    Code_Execute(self, other, code, result, self != nullptr ? 1 : 0);
    // The frame's arguments end with it.
    for (int32_t i = 0; i < argc; ++i) {
        RValue_Release(&arguments[i]);
        // Leaves the slot holding nothing, so a caller that releases its list afterwards does not
        // release the value twice.
        RValue_InitUndefined(&arguments[i]);
    }
}

}  // namespace

bool Script_Execute(int32_t indexOrId, CInstance* self, CInstance* other, int32_t argc, RValue* result,
                    RValue* arguments)
{
    // Both 100003 and 3 select slot 3.
    const int32_t index = indexOrId >= CALLABLE_SCRIPT_BASE ? indexOrId - CALLABLE_SCRIPT_BASE : indexOrId;
    CScript* script = Script_Get(index);
    if (script == nullptr) return false;
    // A null list counts as empty whatever argc says, so the loops over the arguments never touch
    // it.
    if (argc < 0 || arguments == nullptr) argc = 0;

    CurrentArgumentsScope saved;
    // A compiled routine takes precedence over bytecode.
    if (const OVCScriptRow* row = script->m_pScriptRow; row != nullptr && row->routine != nullptr) {
        // Bytecode is marked where its unit runs.
        ProfileMarkScope mark(PROFILE_KIND_SCRIPT, static_cast<uint32_t>(script->m_codeIndex));
        ArgumentPointers pointers(argc, arguments);
        reinterpret_cast<CompiledScriptRoutine>(row->routine)(self, other, result, argc, pointers.get());
    } else if (script->GetCode() != nullptr && script->GetCode()->m_pBytecode != nullptr) {
        RunBytecode(script, self, other, argc, result, arguments);
    }
    return true;
}
