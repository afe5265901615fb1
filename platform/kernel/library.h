// Shared libraries loaded while the program runs.
#pragma once

// Loads the library with all its symbols resolved now, kept to itself. Null
// on failure, with the system's reason in *error (kept until the next call).
void* Library_Open(const char* path, const char** error);
// The address of the named function or variable; null when it has none.
void* Library_Find(void* library, const char* name);
