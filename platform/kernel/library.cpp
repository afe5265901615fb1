/*
 * Opens shared libraries through dlopen and runs a lazy library's load under its once flag, so a
 * failed attempt is not repeated and later calls report the same outcome.
 */
#include "platform/kernel/library.h"

#include <dlfcn.h>

void* Library_Open(const char* path, const char** error)
{
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) *error = dlerror();
    return library;
}

void* Library_Find(void* library, const char* name) { return dlsym(library, name); }

bool LazyLibrary_Load(LazyLibrary* library, bool (*findAll)(LazyLibrary*, void* handle), const char** reason)
{
    std::call_once(library->once, [library, findAll] {
        const char* error = nullptr;
        void* handle = Library_Open(library->name, &error);
        if (handle == nullptr) {
            library->reason = error != nullptr ? error : std::string(library->name) + " could not be loaded";
            return;
        }
        // The release store pairs with the acquire load in LazyLibrary_Loaded: a thread that sees
        // true also sees the entry points findAll stored.
        library->loaded.store(findAll(library, handle), std::memory_order_release);
    });
    const bool loaded = LazyLibrary_Loaded(*library);
    if (!loaded && reason != nullptr) *reason = library->reason.c_str();
    return loaded;
}
