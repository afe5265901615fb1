/*
 * Builds the struct that a script exception carries and ends the process when one is not caught.
 * OVQWLException_Create fills the struct, and the report code later finds the members again by
 * name. VM_UncaughtException either calls the game's handler and exits with its result, or
 * collects a text, passes it to Error_Display as fatal and exits with 1. Both ways end in
 * ExitProcess, which does not return.
 */
#include "runner/core/error/error_exception.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/run_flags.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_text.h"

RValue g_UnhandledExceptionHandler = {{0}, 0, VALUE_UNDEFINED};

namespace {

constexpr uint32_t RUNTIME_MEMBER_FLAGS = 6;  // configurable and writable, not enumerable

// A prototype of its own for every exception. Its "toString" renders the
// struct as every struct renders: the plain structs' own member, shared.
OVObjectBase* NewExceptionPrototype()
{
    RValue holder;
    RValue_SetNewStruct(&holder);
    OVObjectBase* prototype = holder.obj;
    prototype->m_pClassName = "[[OVQWLException]]";
    prototype->m_objectKind = OBJECT_KIND_NATIVE_PROTOTYPE;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    OVObjectBase* plain = Struct_GetPrototype();
    // The hook is copied so that member reads on this prototype go through the same one as on the
    // plain struct prototype.
    prototype->m_getHook = plain->m_getHook;
    if (const RValue* toString = OVObjectBase_FindMember(plain, "toString"))
        OVObjectBase_SetMemberValue(prototype, "toString", toString, RUNTIME_MEMBER_FLAGS);
    return prototype;
}

void SetStackTrace(OVObjectBase* exception, char** texts, int32_t count)
{
    RValue array;
    array.arr = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    if (count > 0) {
        array.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
        array.arr->m_length = count;
        for (int32_t i = 0; i < count; ++i) {
            RValue_InitString(&array.arr->m_pItems[i], texts[i]);
            // Each text is freed once its string value is made, and the slot is nulled so that
            // StackTrace_FreeTexts can still run over the array without freeing it twice. The
            // outer array stays with the caller.
            String_Free(texts[i]);
            texts[i] = nullptr;
        }
    }
    OVObjectBase_SetMemberValue(exception, "stacktrace", &array, 0);
    RValue_Release(&array);
}

const char* StringMember(const RValue* value, const char* name)
{
    const RValue* member = OVQWLException_Member(value, name);
    return member != nullptr ? RValue_GetStringOrEmpty(member) : String_Empty;
}

// Tells a struct built by OVQWLException_Create from other thrown values by its class name. The
// kind is checked before obj is read, since other kinds do not hold an object there.
bool IsExceptionStruct(const RValue* value)
{
    return RValue_Kind(value) == VALUE_OBJECT && value->obj != nullptr && value->obj->m_pClassName != nullptr &&
           std::strcmp(value->obj->m_pClassName, "OVQWLException") == 0;
}

void AppendValueText(TErrStreamConsole* console, const RValue* value)
{
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    RValue_AppendString(&cursor, &base, &capacity, value);
    // The text goes in as an argument, not as the format, so a percent sign in it prints as it is.
    console->Output("%s", base);
    MM_Free(base);
}

// The report of an exception nobody caught.
void CollectUncaughtText(TErrStreamConsole* console, const RValue* value)
{
    // A thrown value that is not an exception struct has no long message or stack, so its own text
    // is the whole report.
    if (!IsExceptionStruct(value)) {
        AppendValueText(console, value);
        console->Output("\n");
        return;
    }
    char frame[93];
    std::memset(frame, '#', 92);
    frame[92] = '\0';
    console->Output("%s\n", frame);
    if (const RValue* longMessage = OVQWLException_Member(value, "longMessage")) AppendValueText(console, longMessage);
    console->Output("%s\n", frame);
    const RValue* stack = OVQWLException_Member(value, "stacktrace");
    // The members are looked up at report time, so a stack trace that is absent or no longer an
    // array just ends the report here.
    if (stack == nullptr || RValue_Kind(stack) != VALUE_ARRAY || stack->arr == nullptr) return;
    for (int32_t i = 0; i < stack->arr->m_length; ++i) {
        AppendValueText(console, &stack->arr->m_pItems[i]);
        console->Output("\n");
    }
}

[[noreturn]] void ExitProcess(int32_t code)
{
    g_ExitCode = code;
    // Flushes all open output streams first, because the hook may leave the process in a way that
    // does not.
    std::fflush(nullptr);
    g_UncaughtExceptionExit(code);
    std::abort();  // the hook may not return
}

// An error raised while the game's handler runs would be thrown out of the
// handling itself; the process ends there instead.
[[noreturn]] void ExitFromHandlerError(const RValue* nested)
{
    TErrStreamConsole text;
    if (nested != nullptr) CollectUncaughtText(&text, nested);
    g_OutputConsole->Output("ERROR!!! :: %s\n", text.Text());
    ExitProcess(1);
}

[[noreturn]] void RunUnhandledExceptionHandler(RValue* value)
{
    RValue result;
    // Preset so that the exit code is 1 if the handler leaves the result untouched.
    RValue_InitReal(&result, 1.0);
    try {
        Method_CallValue(g_pGlobalObject, &result, &g_UnhandledExceptionHandler, 1, value);
        // From here on Error_Display writes no "ERROR!!!" line while the process shuts down.
        g_ErrorsSuppressed = true;
        ExitProcess(RValue_ToInt32(&result));
    } catch (OVQWLException& nested) {
        ExitFromHandlerError(&nested.value);
    } catch (...) {
        // Something other than a script exception has no value to print, so the error line stays
        // empty.
        ExitFromHandlerError(nullptr);
    }
}

}  // namespace

void (*g_UncaughtExceptionExit)(int code) = std::exit;

// Works on any struct, not just exceptions, and gives null for other kinds of value.
RValue* OVQWLException_Member(const RValue* value, const char* name)
{
    if (RValue_Kind(value) != VALUE_OBJECT || value->obj == nullptr) return nullptr;
    return OVObjectBase_FindMember(value->obj, name);
}

const char* OVQWLException_GetMessage(const OVQWLException& exception)
{
    return StringMember(&exception.value, "message");
}

void OVQWLException_Create(RValue* result, CInstance* /*self*/, CInstance* /*other*/, const char* message,
                           const char* longMessage, const char* script, int32_t line, char** stackTexts, int32_t count)
{
    RValue_SetNewStruct(result);
    OVObjectBase* exception = result->obj;
    exception->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    exception->m_pClassName = "OVQWLException";
    exception->m_pPrototype = NewExceptionPrototype();
    // Tells the garbage collector about the reference just stored straight into the field; it has
    // to follow the store.
    GC_WriteBarrier(exception, exception->m_pPrototype);

    OVObjectBase_SetMemberString(exception, "message", message, 0);
    OVObjectBase_SetMemberString(exception, "longMessage", longMessage, 0);
    OVObjectBase_SetMemberString(exception, "script", script, 0);
    OVObjectBase_SetMemberReal(exception, "line", line, 0);
    SetStackTrace(exception, stackTexts, count);
}

void VM_UncaughtException(RValue* value)
{
    // The handler counts only when it is a method; undefined, the starting value, leads to the
    // report below.
    if (RValue_Kind(&g_UnhandledExceptionHandler) == VALUE_OBJECT && g_UnhandledExceptionHandler.obj != nullptr &&
        Object_IsMethod(g_UnhandledExceptionHandler.obj))
        RunUnhandledExceptionHandler(value);

    TErrStreamConsole text;
    CollectUncaughtText(&text, value);
    Error_Display(text.Text(), true);
    // Reached even when Error_Display returns at once because an abort was already requested.
    ExitProcess(1);
}
