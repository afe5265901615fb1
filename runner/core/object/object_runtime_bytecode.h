// What the object runtime needs of the bytecode machine, a layer above: the
// machine fills BytecodeRuntimeHooks when it starts. Left empty, a bytecode
// method reports that it cannot run and no try record takes an exception.
#pragma once

#include <cstdint>

class CScriptRef;
class OVObjectBase;
struct RValue;

// One active `try` of bytecode code, newest first from its frame.
struct TryRecord {
    TryRecord* previous;
    OVObjectBase* self;
    OVObjectBase* other;
    int64_t stackPosition;  // an offset from the stack block
    int32_t catchOffset;    // -1 when absent
    int32_t finallyOffset;  // -1 when absent
    int32_t argc;
    int64_t argsOffset;      // an offset from the stack block
    int32_t gcContextDepth;  // the collector context depth less one
    int32_t hookPc = -1;     // the offset of the call that made it; -1 when not known
};

// The frame of bytecode code that is running, as the try built-ins see it.
struct VMTryFrame {
    static constexpr uint32_t MARKER = 0xAABBCCDD;

    uint32_t marker;  // anything else marks a broken frame
    TryRecord* tryList;
    int64_t stackPosition;
    int32_t argc;
    int64_t argsOffset;
    OVObjectBase* self;  // the machine's current self and other
    OVObjectBase* other;
    int32_t pc;  // the offset of the call running a built-in
};

// Set by the bytecode machine while one of its frames runs; null otherwise.
extern VMTryFrame* g_pVMTryFrame;

struct BytecodeRuntimeHooks {
    void (*runMethod)(OVObjectBase* self, OVObjectBase* other, RValue* result, CScriptRef* method, int32_t argc,
                      RValue* args) = nullptr;
    void (*runAccessor)(OVObjectBase* self, RValue* out, CScriptRef* method, int32_t argc, RValue* args) = nullptr;
    bool (*takeException)() = nullptr;
};
extern BytecodeRuntimeHooks g_BytecodeRuntimeHooks;

// Runs a method whose code is bytecode.
void Method_RunBytecode(OVObjectBase* self, OVObjectBase* other, RValue* result, CScriptRef* method, int32_t argc,
                        RValue* args);
// Runs a bytecode getter or setter of an accessor with self as self and other.
void Accessor_RunBytecode(OVObjectBase* self, RValue* out, CScriptRef* method, int32_t argc, RValue* args);
// Searches the machine's contexts, innermost first, for a try record that
// takes the thrown value; true when one did (its context resumes there).
bool VM_TakeException();
