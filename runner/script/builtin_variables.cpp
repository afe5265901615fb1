// No built-in variable is registered yet: every name is a named variable.
#include "runner/script/builtin_variables.h"

int32_t BuiltinVar_Find(const char* /*name*/) { return -1; }
