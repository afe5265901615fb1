// The option table of the command line and the parser that applies it.
#pragma once

// Resets the per-call options, then reads every token and applies the
// option table. A null or empty line only resets.
void Runner_ParseCommandLine(const char* line);

// Frees every owned copy and puts the options and the argument table back to
// their starting state (tests, and the end of the process).
void Runner_ResetOptions();
