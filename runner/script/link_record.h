// The compiled-code link record: the one hand-over between the game's
// compiled code and the runner. The rows are static data of the compiled
// game; the runner writes ids into them while the game data loads, and
// compiled code reads those ids at every variable access and built-in call.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

struct StackTraceFrame;

struct OVCVarRow {
    const char* name;
    int32_t id;  // written at load: a variable id, a built-in index or a callable id
};

struct OVCScriptRow {
    const char* name;
    void* routine;  // a CompiledScriptRoutine for scripts, a CompiledEventRoutine for events
    OVCVarRow* idRow;
};

struct OVCLinkRecord {
    const uint8_t* image;  // the game data held in the program, or null
    uint32_t imageSize;
    int32_t globalVarCount;
    int32_t instanceVarCount;
    int32_t scriptCount;
    OVCVarRow** varNames;     // null-terminated
    OVCVarRow** builtinRefs;  // null-terminated
    OVCScriptRow* scripts;    // scriptCount rows
    StackTraceFrame** stackTraceHead;
};

// The record the runner was given at start-up; null when no compiled code is linked.
extern OVCLinkRecord* g_pLinkRecord;
