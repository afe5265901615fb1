// Crash dumps. With -minidump, a handler of the crash signals writes a text
// dump (the signal, a backtrace, the memory map) to "<uuid>.dmp" in the dump
// folder, then lets the signal end the process as it would have.
#pragma once

// What a crash handler knows of the crash.
struct MiniDumpException {
    int signal;
    void* address;  // the faulting address, when the signal has one
};

// -minidumpdir. Without it the shell sets the save area's root; until then
// dumps go to the working directory.
void MiniDump_SetFolder(const char* folder);
// -fullminidump: the dump also lists the process status.
void MiniDump_SetFull(bool full);

// Writes a dump of the current process; exception may be null. Progress goes
// to the debug console, the outcome to standard output.
void CreateMiniDump(const MiniDumpException* exception);

// A new random UUID (version 4) in its 36-character text form.
void MiniDump_NewUuid(char out[37]);
