/*
 * Looks a variable up with getenv and returns a separate copy, so later environment changes cannot
 * alter the caller's text.
 */
#include "runner/core/environment.h"

#include <cstdlib>
#include <cstring>

#include "runner/core/memory/memory_manager.h"

char* Support_GetEnvUTF8(const char* name)
{
    const char* value = name != nullptr ? std::getenv(name) : nullptr;
    if (value == nullptr) return nullptr;
    const size_t size = std::strlen(value) + 1;
    auto* copy = static_cast<char*>(MM_Alloc(size));
    std::memcpy(copy, value, size);
    return copy;
}
