// The crash handlers installed with -minidump, -fullminidump and -headless:
// a crash prints what the game's compiled code was doing, writes a crash
// dump and ends the process with status 1.
#pragma once

// Installs the handler of SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, on a
// stack of its own, and the handler of the C++ runtime's fatal errors.
void Runner_InstallCrashHandlers();

// The crash-signal handler: a blank line, "Exception detected during
// headless!", "QWL stack frame is!", the compiled code's call chain one
// frame a line, "Failing function is" and the innermost routine's name; then
// the dump, "Exception happened code=%08x address=%p" and exit status 1.
void Runner_UnhandledExceptionFilter(int signal, void* address);

// "Error type %d at %s line %d in %s", then exit status 1.
[[noreturn]] void Runner_RuntimeErrorHandler(int type, const char* file, int line, const char* function);
