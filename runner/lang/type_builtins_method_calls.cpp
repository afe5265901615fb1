// What game code does with a method value: call it with an array of
// arguments, ask its function id and its bound self.
#include <algorithm>

#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/js_conversions.h"
#include "runner/lang/type_builtins.h"
#include "runner/lang/type_builtins_internal.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"
#include "runner/script/script_lookup.h"

using namespace type_builtins;

namespace {

// The positions an offset and a length select from n elements, walked
// forward for a length of 0 or more and backward for a negative one. A
// backward walk that would start at n (an offset at or past the end) starts
// at n - 1 with one position fewer.
struct ElementWalk {
    int32_t start;
    int32_t step;
    int32_t count;
};

ElementWalk WalkOver(int32_t n, int32_t offset, int32_t length)
{
    const int64_t start = offset >= 0 ? std::min<int64_t>(offset, n) : std::max<int64_t>(int64_t{offset} + n, 0);
    ElementWalk walk{static_cast<int32_t>(start), 1, 0};
    if (length >= 0) {
        walk.count = static_cast<int32_t>(std::min<int64_t>(length, n - start));
        return walk;
    }
    walk.step = -1;
    walk.count = static_cast<int32_t>(std::min<int64_t>(-int64_t{length}, start + 1));
    if (walk.start == n && walk.count > 0) {
        --walk.start;
        --walk.count;
    }
    return walk;
}

// The visited elements as compiled code passes arguments (an array of
// pointers), pointing at counted copies: the called function may grow, shrink
// or free the array, which must not leave its arguments in freed storage.
// On the stack for the usual few, from the memory manager beyond.
class ElementArguments {
public:
    ElementArguments(const RValue* items, const ElementWalk& walk) : m_count(walk.count)
    {
        if (m_count > kInline) {
            m_copies = static_cast<RValue*>(MM_Alloc(sizeof(RValue) * static_cast<uint64_t>(m_count)));
            m_pointers = static_cast<RValue**>(MM_Alloc(sizeof(RValue*) * static_cast<uint64_t>(m_count)));
        }
        for (int32_t i = 0; i < m_count; ++i) {
            RValue_CopyConstruct(&m_copies[i], &items[walk.start + i * walk.step]);
            m_pointers[i] = &m_copies[i];
        }
    }
    ~ElementArguments()
    {
        for (int32_t i = 0; i < m_count; ++i) RValue_Release(&m_copies[i]);
        if (m_copies != m_inlineCopies) {
            MM_Free(m_copies);
            MM_Free(m_pointers);
        }
    }
    ElementArguments(const ElementArguments&) = delete;
    ElementArguments& operator=(const ElementArguments&) = delete;

    RValue** Get() { return m_pointers; }

private:
    static constexpr int32_t kInline = 16;
    int32_t m_count;
    RValue m_inlineCopies[kInline];
    RValue* m_inlinePointers[kInline];
    RValue* m_copies = m_inlineCopies;
    RValue** m_pointers = m_inlinePointers;
};

bool MatchesScript(const CScriptRef* method, const CScript* script)
{
    if (script->m_pCode != nullptr) return method->m_pScript == script;
    return method->m_pCompiledRoutine != nullptr && script->m_pScriptRow != nullptr &&
           script->m_pScriptRow->routine == reinterpret_cast<void*>(method->m_pCompiledRoutine);
}

}  // namespace

int32_t Method_GetIndex(const RValue* value)
{
    const OVObjectBase* object = HeldObject(value);
    if (!Object_IsMethod(object)) return -1;
    const auto* method = static_cast<const CScriptRef*>(object);
    if (method->m_pScript != nullptr || method->m_pCompiledRoutine != nullptr) {
        for (int32_t i = Script_Count() - 1; i >= 0; --i) {
            const CScript* script = Script_Get(i);
            if (script != nullptr && MatchesScript(method, script)) return CALLABLE_SCRIPT_BASE + i;
        }
        return -1;
    }
    if (method->m_pNativeRoutine == nullptr) return -1;
    for (int32_t i = Builtin_Count() - 1; i >= 0; --i)
        if (Builtin_Row(i)->routine == method->m_pNativeRoutine) return i;
    return -1;
}

void F_MethodCall(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc < 2) return;
    if (RValue_Kind(&args[1]) != VALUE_ARRAY) {
        Error_Show("method_call : argument 1 must be an array");
        return;
    }
    RefArray* array = args[1].arr;
    const int32_t length = array != nullptr ? array->m_length : 0;
    const int32_t offset = argc > 2 ? Arg_GetInt32(args, 2) : 0;
    const int32_t wanted = argc > 3 ? Arg_GetInt32(args, 3) : length;
    const ElementWalk walk = WalkOver(length, offset, wanted);
    ElementArguments arguments(walk.count > 0 ? array->m_pItems : nullptr, walk);
    Method_Call(self, other, &result, walk.count, &args[0], arguments.Get());
}

void F_MethodGetIndex(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!JS_IsCallable(&args[0])) return;
    RValue_InitRefTyped(&result, REFTYPE_SCRIPT, Method_GetIndex(&args[0]));
    result.flags = 0;
}

void F_MethodGetSelf(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!JS_IsCallable(&args[0])) return;
    const RValue& bound = static_cast<const CScriptRef*>(args[0].obj)->m_boundSelf;
    if (bound.kind != VALUE_OBJECT || bound.obj == nullptr) return;
    if (bound.obj->m_objectKind == OBJECT_KIND_INSTANCE) {
        RValue_InitReal(&result, bound.obj->InstanceId());
        return;
    }
    RValue_InitObject(&result, bound.obj);
    result.flags = 0;
}
