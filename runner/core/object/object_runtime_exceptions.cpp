/*
 * Carries a script exception from the point of the throw to whatever takes it. Throwing copies the
 * value into a cell of a rooted holder, marks it in flight and offers it to the bytecode machine
 * first; if that declines, a runtime-error struct leaves as a C++ exception and anything else is
 * reported with its callstack. Error structs are built here as well, so that a reference error can
 * start from a bare message. All of this works on one file-wide state, so a new throw replaces the
 * value of the last.
 */
#include "runner/core/object/object_runtime_exceptions.h"

#include <cstring>
#include <string>

#include "runner/core/error/error.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/object_runtime_bytecode.h"
#include "runner/core/object/object_runtime_internal.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/js_conversions.h"
#include "runner/core/variable_names.h"

namespace {

constexpr uint32_t ERROR_MEMBER_FLAGS = MEMBER_CONFIGURABLE | MEMBER_WRITABLE;
// The variable id under which an error keeps the object whose "constructor" member leads back to
// that error.
constexpr int32_t ERROR_PROTOTYPE_MEMBER = 0;

struct ExceptionState {
    // The thrown value lives in a member of a rooted holder, so that the
    // collector keeps what it refers to while the exception travels.
    OVObjectBase* holder = nullptr;
    // Separate from the pending flag: this one stays set after a handler has taken the value,
    // until JS_FinishCatch clears it.
    bool inFlight = false;
};
ExceptionState s_exception;

OVObjectBase* s_pReferenceErrorPrototype = nullptr;

RValue* ThrownCell()
{
    if (s_exception.holder == nullptr) {
        RValue holder;
        RValue_SetNewStruct(&holder);
        s_exception.holder = holder.obj;
        // The root is the address of the static pointer, registered once because this branch runs
        // only while the holder is null.
        GC_AddStaticRoot(&s_exception.holder);
        RValue* cell = OVObjectBase_GetOrCreateVar(s_exception.holder, 0);
        // Gives JS_ThrownValue a valid value before the first throw, and the first
        // JS_SetThrownValue something valid to release.
        RValue_InitUndefined(cell);
    }
    return OVObjectBase_GetOrCreateVar(s_exception.holder, 0);
}

bool IsThrownExceptionStruct(const RValue* value)
{
    // The checks run from kind to object to class name because each one guards the read that
    // follows it.
    return value->kind == VALUE_OBJECT && value->obj != nullptr && value->obj->m_pClassName != nullptr &&
           std::strcmp(value->obj->m_pClassName, "OVQWLException") == 0;
}

// The member along the object's prototype chain, without adding the name.
const RValue* FindMember(const RValue* value, const char* name)
{
    if (value->kind != VALUE_OBJECT || value->obj == nullptr) return nullptr;
    const int32_t id = Variable_LookupInstanceId(name);
    if (id < 0) return nullptr;
    for (const OVObjectBase* holder = value->obj; holder != nullptr; holder = holder->m_pPrototype) {
        const RValue* cell = OVObjectBase_FindOwnVar(holder, id);
        // An unset cell does not hide a member of the same name further up, so the walk goes on
        // past it.
        if (cell != nullptr && RValue_Kind(cell) != VALUE_UNSET) return cell;
    }
    return nullptr;
}

// A thrown value that is no object, such as a number, has no callstack and gets the shorter
// report.
void ReportWithoutHandler(const RValue* thrown)
{
    HeldValue text;
    JS_ToString(&text.value, thrown);
    const RValue* callstack = FindMember(thrown, "callstack");
    if (callstack == nullptr) {
        Error_Show("Unable to find a handler for exception %s\n", RValue_GetStringOrEmpty(&text.value));
        return;
    }
    HeldValue stackText;
    JS_ToString(&stackText.value, callstack);
    Error_Show("Unable to find a handler for exception %s\n%s\n", RValue_GetStringOrEmpty(&text.value),
               RValue_GetStringOrEmpty(&stackText.value));
}

// Line breaks go between frames only: three frames give two breaks and none at the end.
std::string CallStackText()
{
    int32_t count = 0;
    char** texts = StackTrace_CollectTexts(&count);
    std::string joined;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) joined += '\n';
        joined += texts[i];
    }
    StackTrace_FreeTexts(texts, count);
    return joined;
}

}  // namespace

bool g_JSExceptionPending = false;

const RValue* JS_ThrownValue() { return ThrownCell(); }
bool JS_ExceptionInFlight() { return s_exception.inFlight; }
void JS_SetExceptionPending(bool pending) { g_JSExceptionPending = pending; }

void JS_FinishCatch()
{
    // The handler target belongs to the bytecode machine, which has none here.
    s_exception.inFlight = false;
}

void JS_SetThrownValue(const RValue* value)
{
    // Fetched first, because on the first throw this call creates the holder that the scope below
    // needs.
    RValue* cell = ThrownCell();
    RValue fresh;
    {
        GCContextScope context(s_exception.holder);
        RValue_CopyConstruct(&fresh, value);
    }
    // Released after the copy: a rethrow hands in the thrown value itself.
    RValue_Release(cell);
    *cell = fresh;
    s_exception.inFlight = true;
}

void JS_Throw()
{
    // The machine is asked before anything else; once it accepts, the value stays in its cell and
    // the pending flag tells the machine to resume at the handler.
    if (VM_TakeException()) {
        g_JSExceptionPending = true;
        return;
    }
    g_JSExceptionPending = false;
    const RValue* thrown = ThrownCell();
    // Neither way out from here clears the in-flight flag.
    if (IsThrownExceptionStruct(thrown)) throw OVQWLException{*thrown};
    ReportWithoutHandler(thrown);
}

void JS_ThrowValue(const RValue* value)
{
    JS_SetThrownValue(value);
    JS_Throw();
}

void JS_ThrowReferenceError(const char* message)
{
    HeldValue text;
    RValue_InitString(&text.value, message);
    HeldValue error;
    // The struct gets class "Error", not the runtime-error class, so without a bytecode handler
    // JS_Throw reports it and raises no C++ exception.
    JS_CreateError("ReferenceError", JS_GetReferenceErrorPrototype(), &error.value, nullptr, nullptr, 1, &text.value);
    JS_ThrowValue(&error.value);
}

OVObjectBase* JS_GetReferenceErrorPrototype()
{
    if (s_pReferenceErrorPrototype == nullptr) {
        RValue prototype;
        JS_NewObject(&prototype);
        s_pReferenceErrorPrototype = prototype.obj;
        s_pReferenceErrorPrototype->m_pClassName = "ReferenceError";
        s_pReferenceErrorPrototype->m_objectKind = OBJECT_KIND_NATIVE_PROTOTYPE;
        GC_AddStaticRoot(&s_pReferenceErrorPrototype);
    }
    return s_pReferenceErrorPrototype;
}

// args is read only when argc is above zero, so it may be null for an error without a message.
void JS_CreateError(const char* name, OVObjectBase* prototype, RValue* result, CInstance* /*self*/,
                    CInstance* /*other*/, int32_t argc, RValue* args)
{
    JS_NewObject(result);
    OVObjectBase* error = result->obj;
    GCContextScope context(error);
    if (prototype != nullptr) {
        error->m_pPrototype = prototype;
        // The prototype pointer was stored directly, so the collector has to be told of the new
        // reference.
        GC_WriteBarrier(error, prototype);
    }
    error->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    error->m_pClassName = "Error";

    HeldValue message;
    if (argc > 0)
        JS_ToString(&message.value, &args[0]);
    else
        RValue_InitString(&message.value, "");
    OVObjectBase_SetMemberValue(error, "message", &message.value, ERROR_MEMBER_FLAGS);
    OVObjectBase_SetMemberString(error, "name", name, ERROR_MEMBER_FLAGS);
    OVObjectBase_SetMemberString(error, "callstack", CallStackText().c_str(), ERROR_MEMBER_FLAGS);

    // The error refers to this second object and its "constructor" member refers back to the
    // error, which makes a cycle between the two.
    RValue constructorHolder;
    JS_NewObject(&constructorHolder);
    OVObjectBase_SetMemberObject(constructorHolder.obj, "constructor", error, ERROR_MEMBER_FLAGS);
    RValue* member = OVObjectBase_GetOrCreateVar(error, ERROR_PROTOTYPE_MEMBER);
    RValue_Release(member);
    RValue_InitObject(member, constructorHolder.obj);
    // Without attribute bits the member is neither enumerable, configurable nor writable.
    member->flags = 0;
    GC_WriteBarrier(error, constructorHolder.obj);
}
