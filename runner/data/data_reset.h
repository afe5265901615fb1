// Puts the data structures' run-time settings back as a fresh process has them.
#pragma once

// The random generator at its first seed and unlocked, and the precision and
// sort direction of the data structures. The structures themselves are left
// to their own frees.
void Data_Reset();
