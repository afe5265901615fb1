/*
 * Shares memory through a memfd whose descriptor is left inheritable, so a started program can map
 * the same pages.
 */
#include "platform/kernel/shared_memory.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

int SharedMemory_Create(const char* name, size_t size)
{
    const int descriptor = memfd_create(name, 0);
    if (descriptor < 0) return -1;
    if (ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
        // close may overwrite errno, so the code from ftruncate is carried across it.
        const int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

void* SharedMemory_Map(int descriptor, size_t size)
{
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}
