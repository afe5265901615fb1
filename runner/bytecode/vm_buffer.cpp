/*
 * Builds, shares and frees the tables the machine needs to run a unit's bytecode, one set per code
 * pointer. VMBuffer_Prepare looks the pointer up in a map, builds the tables on the first request
 * and lends their arrays to the buffer; VMBuffer_Release gives them up, and the last user frees
 * them. VMBuffer_Reach adds entry points met later and repeats the stack check over the same
 * arrays, so buffers sharing them see the new result. The key is m_pCode, which therefore must not
 * change between prepare and release.
 */
#include "runner/bytecode/vm_buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/bytecode/vm_fast_ops.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/core/hash_map.h"
#include "runner/core/memory/memory_manager.h"

namespace {

// The tables of one bytecode pointer. The map owns them and counts the
// buffers that use them, so a buffer released while another shares its
// bytecode leaves the other's tables alive, and a released bytecode pointer
// never leads a later buffer to freed tables.
struct PreparedTables {
    VMHandler* handlers = nullptr;
    int32_t* index = nullptr;
    int32_t* depth = nullptr;
    uint8_t* kinds = nullptr;
    VMStep* steps = nullptr;
    int32_t count = 0;
    int32_t users = 0;
    // Every place the stack check starts from.
    std::vector<VMEntry> entries;
    std::vector<VMLeftover> leftovers;
    bool endHoldsValue = false;
    // What the stack check's walks found.
    VMWalkMemory* walks = nullptr;
};

struct CodePointerTraits {
    static constexpr bool kLookupByHashAlone = false;
    // On a 64-bit build the hash keeps just the low half of the pointer, so two distinct keys can
    // collide and Equal has to compare whole pointers.
    static uint32_t Hash(const void* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)) + 1u; }
    static bool Equal(const void* a, const void* b) { return a == b; }
};

using PreparedMap = CHashMap<const void*, PreparedTables*, CodePointerTraits>;

PreparedMap& Prepared()
{
    // The map is allocated and never deleted, so a static VMBuffer destroyed at exit can still
    // reach it through VMBuffer_Release.
    static PreparedMap* map = new PreparedMap(8);
    return *map;
}

uint32_t WordAt(const uint8_t* code, int32_t at)
{
    uint32_t word;
    std::memcpy(&word, code + at, 4);
    return word;
}

// Whole words only: 10 bytes count as 8 and a negative size as 0, so that reading word by word
// stays inside the code.
int32_t CodeSize(const VMBuffer* buffer) { return buffer->m_size > 0 ? buffer->m_size & ~3 : 0; }

// Each instruction's prepared handler, then the stack check's verdict on it,
// then the forms the loop runs in place, which follow that verdict.
void ChooseHandlers(PreparedTables* tables, const VMBuffer* buffer)
{
    const int32_t size = CodeSize(buffer);
    int32_t number = 0;
    for (int32_t at = 0; at < size;) {
        const uint32_t word = WordAt(buffer->m_pCode, at);
        // An operand cut off by the end of the code is never read: the loop
        // stops at the size.
        const uint8_t* operand = at + VM_InstructionSize(word) <= size ? buffer->m_pCode + at + 4 : nullptr;
        tables->handlers[number++] = VM_PreparedHandler(word, operand);
        at += VM_InstructionSize(word);
    }
    if (tables->walks == nullptr) tables->walks = VM_NewWalkMemory();
    VM_VerifyStack(buffer->m_pCode, size, tables->index, tables->count, tables->entries.data(),
                   static_cast<int32_t>(tables->entries.size()), tables->handlers, tables->depth,
                   &tables->leftovers, &tables->endHoldsValue, tables->walks);
    VM_PrepareForms(buffer->m_pCode, size, tables->index, tables->count, tables->handlers, tables->kinds,
                    tables->steps);
}

PreparedTables* BuildTables(const VMBuffer* buffer)
{
    const int32_t size = CodeSize(buffer);
    int32_t count = 0;
    // Counts the instructions first to size the arrays. For an 8-byte instruction followed by a
    // 4-byte one, size is 12 and count 2, and index ends up as 0, -1, 1, -1: the operand word and
    // the spare entry start no instruction.
    for (int32_t at = 0; at < size; at += VM_InstructionSize(WordAt(buffer->m_pCode, at))) ++count;

    auto* tables = new PreparedTables();
    tables->count = count;
    tables->handlers = static_cast<VMHandler*>(MM_AllocClear(sizeof(VMHandler) * static_cast<size_t>(count + 1)));
    tables->index = static_cast<int32_t*>(MM_Alloc(sizeof(int32_t) * static_cast<size_t>(size / 4 + 1)));
    tables->depth = static_cast<int32_t*>(MM_Alloc(sizeof(int32_t) * static_cast<size_t>(count + 1)));
    tables->kinds = static_cast<uint8_t*>(MM_AllocClear(static_cast<size_t>(count + 1)));
    tables->steps = static_cast<VMStep*>(MM_AllocClear(sizeof(VMStep) * static_cast<size_t>(count + 1)));
    for (int32_t i = 0; i <= size / 4; ++i) tables->index[i] = -1;
    int32_t number = 0;
    for (int32_t at = 0; at < size; at += VM_InstructionSize(WordAt(buffer->m_pCode, at)))
        tables->index[at / 4] = number++;
    tables->entries = {VMEntry{}};
    ChooseHandlers(tables, buffer);
    return tables;
}

void FreeTables(PreparedTables* tables)
{
    MM_Free(tables->handlers);
    MM_Free(tables->index);
    MM_Free(tables->depth);
    MM_Free(tables->kinds);
    MM_Free(tables->steps);
    VM_FreeWalkMemory(tables->walks);
    delete tables;
}

}  // namespace

VMBuffer::~VMBuffer() { VMBuffer_Release(this); }

void VMBuffer_Prepare(VMBuffer* buffer)
{
    // Handlers that are set mark a prepared buffer, so a second call does not count it as a user
    // twice.
    if (buffer->m_pHandlers != nullptr) return;
    // The lookup goes by code pointer alone, so buffers that share one need the same m_size: the
    // tables were measured by the first.
    PreparedTables** found = Prepared().Find(buffer->m_pCode);
    PreparedTables* tables = found != nullptr ? *found : nullptr;
    if (tables == nullptr) {
        tables = BuildTables(buffer);
        Prepared().Insert(buffer->m_pCode, tables);
    }
    ++tables->users;
    buffer->m_pHandlers = tables->handlers;
    buffer->m_pIndex = tables->index;
    buffer->m_pDepth = tables->depth;
    buffer->m_pKinds = tables->kinds;
    buffer->m_pSteps = tables->steps;
}

void VMBuffer_Reach(VMBuffer* buffer, int32_t offset, int32_t depth, int32_t hookPc)
{
    if (buffer->m_pHandlers == nullptr || offset < 0 || offset >= CodeSize(buffer) || (offset & 3) != 0) return;
    const int32_t i = buffer->m_pIndex[offset / 4];
    if (i < 0) return;
    const int32_t known = buffer->m_pDepth[i];
    PreparedTables** found = Prepared().Find(buffer->m_pCode);
    if (found == nullptr) return;
    // An entry with nothing known of its items adds nothing once the depth
    // is counted on; a handler's items are known only from its own entry.
    const bool handler = hookPc != -1;
    // With a least depth of 16 known, an entry at 32 changes nothing, while one at 0 needs a new
    // check.
    if (!handler && known != VM_UNREACHED_DEPTH && known <= depth) return;
    const VMEntry entry{offset, depth < 0 ? 0 : depth, handler, hookPc};
    for (const VMEntry& e : (*found)->entries)
        if (e.offset == entry.offset && e.depth == entry.depth && e.valueOnTop == entry.valueOnTop &&
            e.hookPc == entry.hookPc)
            return;
    (*found)->entries.push_back(entry);
    // The whole unit is checked again from every entry gathered so far. The arrays are rewritten
    // in place, so the pointers held by the buffers stay valid.
    ChooseHandlers(*found, buffer);
}

void VMBuffer_Release(VMBuffer* buffer)
{
    if (buffer->m_pHandlers == nullptr) return;
    PreparedTables** found = Prepared().Find(buffer->m_pCode);
    // The pointers go even if other buffers still use the tables, which also lets VMBuffer_Prepare
    // serve this buffer again.
    buffer->m_pHandlers = nullptr;
    buffer->m_pIndex = nullptr;
    buffer->m_pDepth = nullptr;
    buffer->m_pKinds = nullptr;
    buffer->m_pSteps = nullptr;
    if (found == nullptr) return;
    PreparedTables* tables = *found;
    if (--tables->users > 0) return;
    Prepared().Delete(buffer->m_pCode);
    FreeTables(tables);
}

int32_t VMBuffer_PreparedCount() { return Prepared().Count(); }

void VMBuffer_ItemsAt(const VMBuffer* buffer, int32_t at, int64_t from, std::vector<VMLeftover>* items)
{
    // Cleared first, so an offset that is refused leaves an empty list and not the items of an
    // earlier call.
    items->clear();
    PreparedTables** found = buffer != nullptr ? Prepared().Find(buffer->m_pCode) : nullptr;
    const int32_t size = buffer != nullptr ? CodeSize(buffer) : 0;
    if (found == nullptr || at < 0 || at >= size || (at & 3) != 0) return;
    const PreparedTables* tables = *found;
    const int32_t instruction = tables->index[at / 4];
    if (instruction < 0) return;
    VM_ItemsAt(tables->walks, instruction, at, from, items);
}

const VMLeftover* VMBuffer_Leftovers(const VMBuffer* buffer, int32_t at, int32_t* count)
{
    *count = 0;
    PreparedTables** found = buffer != nullptr ? Prepared().Find(buffer->m_pCode) : nullptr;
    if (found == nullptr) return nullptr;
    const std::vector<VMLeftover>& all = (*found)->leftovers;
    // The search needs the leftovers in ascending order of `at`. With items at 4, 8, 8 and 12,
    // asking for 8 finds the second, and the loop below stops at the fourth, giving a count of 2.
    const auto first = std::lower_bound(all.begin(), all.end(), at,
                                        [](const VMLeftover& item, int32_t offset) { return item.at < offset; });
    auto last = first;
    while (last != all.end() && last->at == at) ++last;
    *count = static_cast<int32_t>(last - first);
    // Points into the shared vector, so it must not be kept across VMBuffer_Reach, which may
    // refill it, or past the release of the tables.
    return *count > 0 ? &*first : nullptr;
}

bool VMBuffer_EndHoldsValue(const VMBuffer* buffer)
{
    PreparedTables** found = buffer != nullptr ? Prepared().Find(buffer->m_pCode) : nullptr;
    return found != nullptr && (*found)->endHoldsValue;
}
