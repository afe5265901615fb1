// Switches of the script machine that debug_event sets: tracing each
// instruction, and what a bad reference does.
#pragma once

struct VMSwitches {
    bool trace = false;          // "VMTraceOn" / "VMTraceOff"
    bool ignoreBadRefs = false;  // "VMBadRefsIgnore" / "VMBadRefsCrash": ignore a bad reference, not fail
};
extern VMSwitches g_VMSwitches;
