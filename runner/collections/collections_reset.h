// Puts the data structures' run-time settings back as a fresh process has them.
#pragma once

// The precision and sort direction of the data structures. The structures
// themselves are left to their own frees.
void Collections_Reset();
