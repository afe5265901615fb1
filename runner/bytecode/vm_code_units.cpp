/*
 * Keeps one game's CODE chunk and a cache of its entries, and hands bytecode buffers to code
 * units. The chunk must be set first; attaching then reads an entry on its first use and builds
 * new buffers from the cached result at each call. The buffers belong to the code unit, so
 * resetting the cache doesn't delete them.
 */
#include "runner/bytecode/vm_code_units.h"

#include <vector>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_code_entry.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/script/code.h"

namespace {

struct CodeUnit {
    VMCodeEntry entry;
    bool read = false;
    bool valid = false;
};

struct CodeUnits {
    ChunkView chunk;
    bool present = false;
    std::vector<CodeUnit> units;
} s_units;

}  // namespace

void VM_SetCodeChunk(const ChunkView& chunk)
{
    s_units = CodeUnits{};
    s_units.chunk = chunk;
    s_units.present = true;
    uint32_t count = 0;
    // The table must fit the chunk before its size is trusted for an allocation: a length of 44
    // allows at most 10 entries. Otherwise the list stays empty and attaching does nothing.
    if (chunk.Word(0, &count) && count <= (chunk.length - 4) / 4) s_units.units.resize(count);
}

void VM_AttachBytecode(CCode* code)
{
    if (!s_units.present || code == nullptr) return;
    // A negative index becomes a huge unsigned one, which the size check turns away.
    const uint32_t index = static_cast<uint32_t>(code->m_codeIndex);
    if (index >= s_units.units.size()) return;
    CodeUnit& unit = s_units.units[index];
    if (!unit.read) {
        // Set before the attempt, so a bad entry is not read again.
        unit.read = true;
        unit.valid = VM_ReadCodeEntry(s_units.chunk, index, &unit.entry);
    }
    if (!unit.valid) return;
    // Each unit has a buffer of its own over the file's bytes; units of one
    // entry share the prepared tables through the bytes they point at.
    const VMCodeEntry& entry = unit.entry;
    code->m_pBytecode = new VMBuffer(entry.bytecode, entry.size, entry.localsCount, entry.argumentWord);
    code->m_pLineInfo = entry.linePairs != nullptr ? new VMBuffer(entry.linePairs, entry.linePairBytes) : nullptr;
    code->m_ownsBytecode = true;
    code->m_entryOffset = entry.entryOffset;
    if (code->m_pName == nullptr) code->m_pName = entry.name;
}

void VM_FreeBytecode(CCode* code)
{
    delete static_cast<VMBuffer*>(code->m_pBytecode);
    delete static_cast<VMBuffer*>(code->m_pLineInfo);
    // Cleared so that a second call deletes only null.
    code->m_pBytecode = nullptr;
    code->m_pLineInfo = nullptr;
    code->m_ownsBytecode = false;
}

void VM_FreeCodeUnits() { s_units = CodeUnits{}; }
