// CScriptRef: a method or function value. It runs bytecode, a built-in or
// compiled game code, optionally bound to a self.
#pragma once

#include "runner/core/object/object_base.h"
#include "runner/core/routines.h"

class CScript;

// `instanceof` asks the function whether the value is one of its instances:
// 0 no, 1 yes, 2 the function has no prototype object to compare with.
using MethodInstanceTestHook = int32_t (*)(OVObjectBase* function, const RValue* value);
// `new` through a function value: result is raw storage; args are what
// follows the function.
using MethodConstructHook = void (*)(RValue* result, OVObjectBase* function, CInstance* other, int32_t argc,
                                     RValue* args);

class CScriptRef : public OVObjectBase {
public:
    CScriptRef(int32_t slotCount, uint32_t defaultKind);
    ~CScriptRef() override;

    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    CScript* m_pScript = nullptr;
    BuiltinRoutine m_pNativeRoutine = nullptr;
    int32_t m_nativeArgumentCount = 0;  // what the native routine declares it reads (-1 any)
    CompiledScriptRoutine m_pCompiledRoutine = nullptr;
    RValue m_scope;
    RValue m_boundSelf;                  // binds only while its kind word is exactly VALUE_OBJECT
    OVObjectBase* m_pStatics = nullptr;  // also the prototype of what a constructor makes
    MethodInstanceTestHook m_instanceTest = nullptr;
    MethodConstructHook m_construct = nullptr;
    const char* m_pName = nullptr;
};

// The Function prototype every method object starts with: class "[[Method]]",
// whose "toString" member renders a method as "function name". Made once and
// rooted.
OVObjectBase* Method_GetPrototype();
