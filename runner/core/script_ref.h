// CScriptRef: a method or function value. It runs bytecode, a built-in or
// compiled game code, optionally bound to a self.
#pragma once

#include "runner/core/object_base.h"
#include "runner/core/routines.h"

class CScript;

// `instanceof` and `new` ask the method through these.
using MethodInstanceTestHook = bool (*)(OVObjectBase* method, OVObjectBase* object);
using MethodConstructHook = void (*)(OVObjectBase* method, RValue* result, int32_t argc, RValue* args);

class CScriptRef : public OVObjectBase {
public:
    CScriptRef(int32_t slotCount, uint32_t defaultKind);
    ~CScriptRef() override;

    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    CScript* m_pScript = nullptr;
    BuiltinRoutine m_pNativeRoutine = nullptr;
    CompiledScriptRoutine m_pCompiledRoutine = nullptr;
    RValue m_scope;
    RValue m_boundSelf;
    OVObjectBase* m_pStatics = nullptr;  // also the prototype of what a constructor makes
    MethodInstanceTestHook m_instanceTest = nullptr;
    MethodConstructHook m_construct = nullptr;
    const char* m_pName = nullptr;
};

// The shared prototype of method objects ("[[Method]]"), made once and rooted.
OVObjectBase* Method_GetPrototype();
