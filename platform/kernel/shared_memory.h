// Memory shared between processes through an anonymous file: its descriptor
// is inherited by programs this one starts, which map the same memory.
#pragma once

#include <cstddef>

// A new file of `size` zero bytes, named for debuggers only. -1 on failure,
// with the system's error code in errno.
int SharedMemory_Create(const char* name, size_t size);
// Maps `size` bytes of the file for reading and writing; null on failure,
// with the code in errno.
void* SharedMemory_Map(int descriptor, size_t size);
