/*
 * Answers, as this translation unit was compiled, whether marking is on, and forwards to the
 * inline set chosen here.
 */
#include "runner/core/memory/memory_poison.h"

namespace memory_poison {

bool Enabled()
{
#if defined(CORVELLAN_SANITIZED)
    return true;
#else
    return false;
#endif
}

bool RunnerIsPoisoned(const void* byte) { return IsPoisoned(byte); }

void RunnerUnpoison(const void* bytes, size_t count) { Unpoison(bytes, count); }

}  // namespace memory_poison
