#include "runner/shell/crash_handler.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

#include "platform/files/file_system.h"
#include "platform/kernel/process.h"
#include "runner/core/error/error_minidump.h"
#include "runner/core/error/stack_trace.h"

namespace {

// write(2) with a fixed buffer: the heap and stdio may be what broke.
void WriteOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteOut(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    File_WriteAll(File_StandardOutput(), text, std::strlen(text));
}

// A frame's text entry, one a line.
void WriteFrame(const StackTraceFrame* frame) { WriteOut("%s\n", frame->name != nullptr ? frame->name : "<unknown>"); }

void OnTerminate()
{
    const char* what = "std::terminate";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            what = exception.what();
        } catch (...) {
            what = "an exception of unknown type";
        }
    }
    Runner_RuntimeErrorHandler(0, "<C++ runtime>", 0, what);
}

}  // namespace

void Runner_UnhandledExceptionFilter(int signal, void* address)
{
    // stdio may hold text of the program's own; let it out before ours.
    std::fflush(stdout);
    WriteOut("\nException detected during headless!\n");
    WriteOut("QWL stack frame is!\n");
    for (const StackTraceFrame* frame = g_StackTraceHead; frame != nullptr; frame = frame->next) WriteFrame(frame);
    WriteOut("Failing function is\n");
    if (g_StackTraceHead != nullptr && g_StackTraceHead->name != nullptr) WriteOut("%s\n", g_StackTraceHead->name);

    const MiniDumpException exception{signal, address};
    CreateMiniDump(&exception);
    WriteOut("Exception happened code=%08x address=%p", static_cast<unsigned>(signal), address);
    Process_ExitNow(1);
}

void Runner_RuntimeErrorHandler(int type, const char* file, int line, const char* function)
{
    std::fflush(stdout);
    WriteOut("Error type %d at %s line %d in %s", type, file != nullptr ? file : "", line,
             function != nullptr ? function : "");
    Process_ExitNow(1);
}

void Runner_InstallCrashHandlers()
{
    // backtrace loads its unwinder on first use; do that now, not in the handler.
    void* warmUp[1];
    Process_Backtrace(warmUp, 1);
    Process_InstallCrashHandler(Runner_UnhandledExceptionFilter);
    std::set_terminate(OnTerminate);
}
