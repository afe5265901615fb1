// Calls into shared libraries the game names.
#pragma once

// Calls `function` of the shared library `library` with one text argument;
// nothing when external calls are off (-ext) or the library or function is missing.
void External_CallLibraryFunction(const char* library, const char* function, const char* argument);
