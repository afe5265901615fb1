#include "runner/shell/crash_handler.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

#include "runner/core/error_minidump.h"
#include "runner/core/stack_trace.h"

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// A stack overflow leaves no room on the thread's own stack for the handler.
alignas(16) char s_handlerStack[65536];

// write(2) with a fixed buffer: the heap and stdio may be what broke.
void WriteOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteOut(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    size_t length = std::strlen(text);
    const char* data = text;
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, length);
        if (written <= 0) return;
        data += written;
        length -= static_cast<size_t>(written);
    }
}

void WriteFrame(const StackTraceFrame* frame)
{
    const char* name = frame->name != nullptr ? frame->name : "<unknown>";
    if (frame->line < 0)
        WriteOut("%s\n", name);
    else
        WriteOut("%s (line %d)\n", name, frame->line);
}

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

void Runner_UnhandledExceptionFilter(int signal, siginfo_t* info, void* /*context*/)
{
    // stdio may hold text of the program's own; let it out before ours.
    std::fflush(stdout);
    WriteOut("\nException detected during headless!\n");
    WriteOut("QWL stack frame is!\n");
    for (const StackTraceFrame* frame = g_StackTraceHead; frame != nullptr; frame = frame->next) WriteFrame(frame);
    WriteOut("Failing function is\n");
    if (g_StackTraceHead != nullptr && g_StackTraceHead->name != nullptr) WriteOut("%s\n", g_StackTraceHead->name);

    void* address = info != nullptr ? info->si_addr : nullptr;
    const MiniDumpException exception{signal, address};
    CreateMiniDump(&exception);
    WriteOut("Exception happened code=%08x address=%p\n", static_cast<unsigned>(signal), address);
    _exit(1);
}

void Runner_RuntimeErrorHandler(int type, const char* file, int line, const char* function)
{
    std::fflush(stdout);
    WriteOut("Error type %d at %s line %d in %s\n", type, file != nullptr ? file : "", line,
             function != nullptr ? function : "");
    _exit(1);
}

void Runner_InstallCrashHandlers()
{
    stack_t stack{};
    stack.ss_sp = s_handlerStack;
    stack.ss_size = sizeof s_handlerStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = Runner_UnhandledExceptionFilter;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
}
