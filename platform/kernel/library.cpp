#include "platform/kernel/library.h"

#include <dlfcn.h>

void* Library_Open(const char* path, const char** error)
{
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) *error = dlerror();
    return library;
}

void* Library_Find(void* library, const char* name) { return dlsym(library, name); }
