#include "runner/bytecode/vm_buffer.h"

#include <cstring>

#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/core/hash_map.h"
#include "runner/core/memory/memory_manager.h"

namespace {

// The tables of one bytecode pointer. The map owns them and counts the
// buffers that use them, so a buffer released while another shares its
// bytecode leaves the other's tables alive, and a released bytecode pointer
// never leads a later buffer to freed tables.
struct PreparedTables {
    VMHandler* handlers;
    int32_t* index;
    int32_t users;
};

struct CodePointerTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(const void* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)) + 1u; }
    static bool Equal(const void* a, const void* b) { return a == b; }
};

using PreparedMap = CHashMap<const void*, PreparedTables*, CodePointerTraits>;

PreparedMap& Prepared()
{
    static PreparedMap* map = new PreparedMap(8);
    return *map;
}

uint32_t WordAt(const uint8_t* code, int32_t at)
{
    uint32_t word;
    std::memcpy(&word, code + at, 4);
    return word;
}

PreparedTables* BuildTables(const VMBuffer* buffer)
{
    const int32_t size = buffer->m_size > 0 ? buffer->m_size & ~3 : 0;
    int32_t count = 0;
    for (int32_t at = 0; at < size; at += VM_InstructionSize(WordAt(buffer->m_pCode, at))) ++count;

    auto* tables = static_cast<PreparedTables*>(MM_Alloc(sizeof(PreparedTables)));
    tables->handlers = static_cast<VMHandler*>(MM_AllocClear(sizeof(VMHandler) * static_cast<size_t>(count + 1)));
    tables->index = static_cast<int32_t*>(MM_Alloc(sizeof(int32_t) * static_cast<size_t>(size / 4 + 1)));
    tables->users = 0;
    for (int32_t i = 0; i <= size / 4; ++i) tables->index[i] = -1;
    int32_t number = 0;
    for (int32_t at = 0; at < size;) {
        const uint32_t word = WordAt(buffer->m_pCode, at);
        tables->index[at / 4] = number;
        // An operand cut off by the end of the code is never read: the loop
        // stops at the size.
        const uint8_t* operand = at + VM_InstructionSize(word) <= size ? buffer->m_pCode + at + 4 : nullptr;
        tables->handlers[number++] = VM_PreparedHandler(word, operand);
        at += VM_InstructionSize(word);
    }
    return tables;
}

void FreeTables(PreparedTables* tables)
{
    MM_Free(tables->handlers);
    MM_Free(tables->index);
    MM_Free(tables);
}

}  // namespace

VMBuffer::~VMBuffer() { VMBuffer_Release(this); }

void VMBuffer_Prepare(VMBuffer* buffer)
{
    if (buffer->m_pHandlers != nullptr) return;
    PreparedTables** found = Prepared().Find(buffer->m_pCode);
    PreparedTables* tables = found != nullptr ? *found : nullptr;
    if (tables == nullptr) {
        tables = BuildTables(buffer);
        Prepared().Insert(buffer->m_pCode, tables);
    }
    ++tables->users;
    buffer->m_pHandlers = tables->handlers;
    buffer->m_pIndex = tables->index;
}

void VMBuffer_Release(VMBuffer* buffer)
{
    if (buffer->m_pHandlers == nullptr) return;
    PreparedTables** found = Prepared().Find(buffer->m_pCode);
    buffer->m_pHandlers = nullptr;
    buffer->m_pIndex = nullptr;
    if (found == nullptr) return;
    PreparedTables* tables = *found;
    if (--tables->users > 0) return;
    Prepared().Delete(buffer->m_pCode);
    FreeTables(tables);
}

int32_t VMBuffer_PreparedCount() { return Prepared().Count(); }
