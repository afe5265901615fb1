// Calling a routine of a native module by the shape of its arguments: up to
// four numbers or texts in any mix, or five to sixteen numbers, with a number
// or a text result. Each shape is a call the compiler built; nothing is put
// together at run time.
#pragma once

#include <cstdint>

struct DllResult {
    double number = 0.0;
    const char* text = nullptr;
};

// count 0..4; flags[k] 1 passes texts[k], 0 passes numbers[k].
DllResult DLL_InvokeMixed(void* routine, int32_t count, const uint32_t* flags, const double* numbers,
                          const char* const* texts, bool textResult);
// count 5..16; any other count calls nothing.
DllResult DLL_InvokeNumbers(void* routine, int32_t count, const double* numbers, bool textResult);
