// Shared libraries loaded while the program runs.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

// Loads the library with all its symbols resolved now, kept to itself. Null
// on failure, with the system's reason in *error (kept until the next call).
void* Library_Open(const char* path, const char** error);
// The address of the named function or variable; null when it has none.
void* Library_Find(void* library, const char* name);

// A library opened the first time something asks for it, not with the
// program, and kept for the rest of the process (its global state lives as
// long, and what it made may be in use on any thread).
struct LazyLibrary {
    const char* name;
    std::once_flag once{};
    std::atomic<bool> loaded{false};
    // Why it is not loaded: the system's reason, or the first entry point missing.
    std::string reason{};
};

// Opens the library once, on the first call from any thread, and has
// findAll fill the caller's entry points through LazyLibrary_Find. True when
// the library opened and every entry point was found; else false, with the
// reason in *reason when given.
bool LazyLibrary_Load(LazyLibrary* library, bool (*findAll)(LazyLibrary*, void* handle), const char** reason);
// True once a call of LazyLibrary_Load has loaded it; loads nothing.
inline bool LazyLibrary_Loaded(const LazyLibrary& library) { return library.loaded.load(std::memory_order_acquire); }

// One entry point of an opened library; a missing one is noted as the reason.
template <typename Function>
bool LazyLibrary_Find(LazyLibrary* library, void* handle, const char* symbol, Function* out)
{
    *out = reinterpret_cast<Function>(Library_Find(handle, symbol));
    if (*out == nullptr && library->reason.empty()) library->reason = std::string(library->name) + " lacks " + symbol;
    return *out != nullptr;
}
