/*
 * Loads libzip on demand and hands out one shared table of its entry points, which FindAll fills
 * during the load.
 */
#include "runner/saveload/zip_library.h"

#include "platform/kernel/library.h"

namespace {

// The library's name for its current ABI.
LazyLibrary g_Lazy{"libzip.so.4"};
ZipLibrary g_Library{};

bool FindAll(LazyLibrary* lazy, void* library)
{
    bool found = true;
// No short circuit: each name is looked up even after one has failed.
#define ZIP_LIBRARY_FIND(member, function) found &= LazyLibrary_Find(lazy, library, #function, &g_Library.member);
    ZIP_LIBRARY_FUNCTIONS(ZIP_LIBRARY_FIND)
#undef ZIP_LIBRARY_FIND
    return found;
}

}  // namespace

const ZipLibrary* ZipLibrary_Get(const char** reason)
{
    return LazyLibrary_Load(&g_Lazy, FindAll, reason) ? &g_Library : nullptr;
}
