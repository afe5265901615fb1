/*
 * Turns an error into a thrown OVQWLException or a shown message. Error_Show and VM_Error format
 * the text and pass it to Error_Report, which joins the current event's context and the bytecode
 * machine's position into one long message. That message leaves in an exception when g_ErrorsThrow
 * is set and noThrow is false, and otherwise goes to Error_Display. Suppression is tested before
 * any formatting, and again after it.
 */
#include "runner/core/error/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "runner/core/console.h"
#include "runner/core/error/error_context.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/stack_trace.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/run_flags.h"

bool g_ErrorsSuppressed = false;
bool g_ErrorPending = false;
bool g_ErrorOccurred = false;
bool g_ErrorsThrow = false;

namespace {

constexpr size_t ERROR_TEXT_CAPACITY = 1024;

CInstance* ErrorInstanceOf(OVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

// Frees the call-stack texts on every way out, the throw included.
struct StackTexts {
    char** texts = nullptr;
    int32_t count = 0;
    StackTexts() { texts = StackTrace_CollectTexts(&count); }
    ~StackTexts() { StackTrace_FreeTexts(texts, count); }
    StackTexts(const StackTexts&) = delete;
    StackTexts& operator=(const StackTexts&) = delete;
};

[[noreturn]] void ThrowException(const char* text, const char* longMessage, const char* scriptName, bool vmRunning,
                                 const VMErrorLocation& location, StackTexts* stack)
{
    // The innermost stack-trace name wins, then the machine's code unit, then "unknown".
    const char* script = scriptName != nullptr          ? scriptName
                         : location.codeName != nullptr ? location.codeName
                                                        : "unknown";
    // With no machine running, both instances fall back to the global object and the line to 0.
    OVObjectBase* self = vmRunning ? location.self : g_pGlobalObject;
    OVObjectBase* other = vmRunning ? location.other : g_pGlobalObject;
    OVQWLException exception;
    OVQWLException_Create(&exception.value, ErrorInstanceOf(self), ErrorInstanceOf(other), text, longMessage, script,
                          vmRunning ? location.line : 0, stack->texts, stack->count);
    // Unwinding destroys the locals of Error_Report, the long message and stack texts among them,
    // so the exception value must not depend on those buffers from here on.
    throw exception;
}

}  // namespace

void Error_Show(const char* format, ...)
{
    if (g_ErrorsSuppressed) {
        g_ErrorPending = true;
        return;
    }
    char text[ERROR_TEXT_CAPACITY];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    g_ErrorPending = true;
    // Formatting an argument may itself have reported and suppressed errors.
    if (!g_ErrorsSuppressed) Error_Report(text, true, false);
}

void Error_ShowText(const char* text) { Error_Show("%s", text != nullptr ? text : ""); }

void Error_Report(const char* text, bool abort, bool noThrow)
{
    if (text == nullptr) text = "";
    VMErrorLocation location;
    // When this is false the location has been cleared, so its names are null and
    // ErrorContext_Format can still take it.
    const bool vmRunning = ErrorContext_VMLocation(&location);
    StackTexts stack;
    const char* scriptName = g_StackTraceHead != nullptr ? g_StackTraceHead->name : nullptr;

    auto* context = static_cast<char*>(MM_Alloc(ERROR_CONTEXT_CAPACITY));
    ErrorContext_Format(context, ERROR_CONTEXT_CAPACITY, text, &location);
    TErrStreamConsole longMessage;
    longMessage.Output("%s\n", context);
    // Freed by hand before the possible throw below, which would skip a later call; longMessage
    // and stack have destructors for that.
    MM_Free(context);
    if (vmRunning) {
        // Without line information only the code unit's name is given, as there is no line or
        // source text to show.
        if (location.hasLineInfo)
            longMessage.Output(" at %s (line %d) - %s\n", scriptName != nullptr ? scriptName : location.codeName,
                               location.line, location.sourceLine != nullptr ? location.sourceLine : "");
        else
            longMessage.Output("at %s\n", location.codeName);
    }

    // The game counts as loaded once the instance variable-name table exists;
    // until loading connects the two, g_ErrorsThrow stands for that condition.
    if (!noThrow && g_ErrorsThrow) ThrowException(text, longMessage.Text(), scriptName, vmRunning, location, &stack);
    Error_Display(longMessage.Text(), abort);
}

void VM_Error(VMContext* context, const char* format, ...)
{
    g_ErrorPending = true;
    if (g_ErrorsSuppressed) {
        // A suppressed machine error shows nothing and does not end the process, but still stops
        // the machine's run if the hook is installed.
        if (g_ErrorContextHooks.vmEndRun != nullptr) g_ErrorContextHooks.vmEndRun(context);
        return;
    }
    char text[ERROR_TEXT_CAPACITY];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (g_ErrorsSuppressed) return;
    Error_Report(text, true, false);
    // Back here only before the game is loaded.
    g_ExitCode = -1;
    std::fflush(nullptr);
    std::exit(-1);
}
