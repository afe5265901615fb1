// The process's environment variables as UTF-8 texts.
#pragma once

// A new copy of the variable's value from the memory manager, which the
// caller frees with MM_Free; null when the variable is not set.
char* Support_GetEnvUTF8(const char* name);
