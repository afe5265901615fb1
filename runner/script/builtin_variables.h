// The built-in variable table: rows with a getter and a setter, found by name.
#pragma once

#include <cstdint>

// The row of a built-in variable, -1 when no row has that name.
int32_t BuiltinVar_Find(const char* name);
