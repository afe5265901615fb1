// The process itself: its identity, environment and program file, fatal
// signals, the call stack it is on, and the system's random source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

int Process_Id();
// The system's id of the calling thread.
int Process_ThreadId();
// Ends the process at once with the status: no exit handlers, no flushing.
[[noreturn]] void Process_ExitNow(int status);

// The program file's absolute path; empty when the system does not say.
std::string Process_ExecutablePath();
// The working folder's absolute path; empty when it cannot be had.
std::string Process_WorkingFolder();
// The user's home folder: $HOME, else the user database's; empty when neither says.
std::string Process_HomeFolder();
// Sets the variable; an existing one is kept unless `replace` is true.
void Process_SetEnvironment(const char* name, const char* value, bool replace);
void Process_UnsetEnvironment(const char* name);

// Called on a crash signal (a bad address, a bus error, an illegal
// instruction, an arithmetic fault, an abort) with the signal's number and
// the address at fault. It runs on a stack of its own, so a stack overflow
// reaches it too, with the default action already back in place.
using CrashSignalHandler = void (*)(int signal, void* address);
// Installs the handler for all the crash signals, in place of any before it.
void Process_InstallCrashHandler(CrashSignalHandler handler);
// Termination requests (SIGTERM, SIGINT): from the call on, the first one
// only marks the process as asked to stop, for the program to end itself
// safely; a second ends the process at once, as the signal does by default
// (for code that never looks). A request the process was started ignoring
// (a background job's SIGINT) stays ignored.
void Process_InstallStopRequests();
// Whether a termination request has arrived; any thread may ask.
bool Process_StopRequested();
// Stops in a debugger when one is attached; ends the process otherwise.
void Process_BreakIntoDebugger();
// The signal's short name ("SEGV"); null for a number the system does not know.
const char* Process_SignalName(int signal);

// The return addresses of the calls the caller is in, innermost first: up to
// `capacity` written, the count the result. The first call loads the
// unwinder: make one early, not first in a crash handler.
int Process_Backtrace(void** frames, int capacity);
// One line a frame, written straight to the descriptor without the heap.
void Process_WriteBacktrace(void* const* frames, int count, int descriptor);

// Bytes of the C heap in use: small blocks and mapped large ones. Blocks of
// an allocator that replaces the C heap's (the sanitizers') are not counted.
uint64_t Process_HeapBytesInUse();
// The process's private memory in bytes (its resident anonymous pages); -1
// when the system does not say.
int64_t Process_PrivateBytes();

// The system's release as two numbers ("6.1.0-18" gives 6 and 1); false when it cannot be read.
bool Process_KernelVersion(int* major, int* minor);
// The machine's identifier (the systemd or D-Bus machine id); empty when there is none.
std::string Process_MachineId();

// Fills the bytes from the system's random source; the count filled, short
// only when the source fails.
size_t Process_RandomBytes(void* bytes, size_t count);

// The two pipe ends that hold a child started by Process_StartHeld.
struct ProcessHold {
    int release = -1;
    int status = -1;
};
// Starts the program with the arguments (argv[0] first, null after the last)
// in the folder (null: this one's), inheriting the environment and the
// descriptors made inheritable, but holds it before the program runs: it
// runs once Process_ReleaseChild lets it go, and never when this process
// ends first. The child's process id, or -1 with the system's code in errno
// (a folder or program that cannot be used).
int Process_StartHeld(const char* program, char* const argv[], const char* folder, ProcessHold* hold);
// Lets the held child run the program; false with the system's code in
// errno when the program could not be run (the child is then reaped).
bool Process_ReleaseChild(int child, ProcessHold* hold);
// Whether a started child has ended (it is then reaped); a child that
// cannot be asked about counts as ended.
bool Process_ChildEnded(int child);
