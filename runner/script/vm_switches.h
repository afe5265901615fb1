// Switches of the script machine: the trace lines of each run and call (set
// by -trace, the options file's "Trace" key and debug_event), and what a bad
// reference does (debug_event).
#pragma once

struct VMSwitches {
    bool trace = false;          // "script = %s" for each run, "script call = %s" for each call
    bool ignoreBadRefs = false;  // "VMBadRefsIgnore" / "VMBadRefsCrash": ignore a bad reference, not fail
};
extern VMSwitches g_VMSwitches;
