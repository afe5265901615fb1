/*
 * Gives a built-in routine an argument array at least as long as its row declares. The caller's
 * own array serves when it is long enough; otherwise a copy is padded with undefined values. That
 * copy lives inline or on the manager's heap, and the destructor undoes whatever the constructor
 * set up.
 */
#include "runner/core/routine_arguments.h"

#include <cstring>

#include "runner/core/memory/memory_manager.h"

RoutineArguments::RoutineArguments(RValue* args, int32_t argc, int32_t declared) : m_count(argc > 0 ? argc : 0)
{
    // m_held stays 0 on this path, which tells the destructor that there is nothing to copy back,
    // release or free.
    if (declared <= m_count) {
        m_values = args;
        return;
    }
    // With argc 2 and declared 4, slots 2 and 3 become undefined, and m_held is 4.
    Hold(m_count, declared);
    if (m_count > 0) std::memcpy(static_cast<void*>(m_values), args, sizeof(RValue) * static_cast<size_t>(m_count));
    m_given = args;
}

RoutineArguments::RoutineArguments(RValue* const* args, int32_t argc, int32_t declared)
    : m_count(argc > 0 ? argc : 0)
{
    Hold(m_count, declared > m_count ? declared : m_count);
    for (int32_t i = 0; i < m_count; ++i) m_values[i] = *args[i];
}

void RoutineArguments::Hold(int32_t argc, int32_t declared)
{
    m_held = declared;
    m_values = declared <= kInline
                   ? m_inline
                   : static_cast<RValue*>(MM_Alloc(sizeof(RValue) * static_cast<uint64_t>(declared)));
    for (int32_t i = argc; i < declared; ++i) RValue_InitUndefined(&m_values[i]);
}

RoutineArguments::~RoutineArguments()
{
    if (m_held == 0) return;
    // Only the contiguous form sets m_given. The bits go back because the caller's list would
    // otherwise miss any argument the routine changed in place.
    if (m_given != nullptr && m_count > 0)
        std::memcpy(static_cast<void*>(m_given), m_values, sizeof(RValue) * static_cast<size_t>(m_count));
    // The padding is the call's own; whatever a routine left there goes with it.
    for (int32_t i = m_count; i < m_held; ++i) RValue_Release(&m_values[i]);
    if (m_values != m_inline) MM_Free(m_values);
}

void Routine_CallBuiltin(BuiltinRoutine routine, int32_t declared, RValue& result, CInstance* self,
                         CInstance* other, int32_t argc, RValue* args)
{
    RoutineArguments arguments(args, argc, declared);
    routine(result, self, other, argc, arguments.Values());
}
