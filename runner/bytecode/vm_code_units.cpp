#include "runner/bytecode/vm_code_units.h"

#include <memory>
#include <vector>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_code_entry.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/script/code.h"

namespace {

struct CodeUnit {
    std::unique_ptr<VMBuffer> buffer;
    std::unique_ptr<VMBuffer> lines;
    const char* name = nullptr;
    int32_t entryOffset = 0;
    bool read = false;
};

struct CodeUnits {
    ChunkView chunk;
    bool present = false;
    std::vector<CodeUnit> units;
} s_units;

void ReleaseBuffers()
{
    for (CodeUnit& unit : s_units.units) {
        if (unit.buffer != nullptr) VMBuffer_Release(unit.buffer.get());
        if (unit.lines != nullptr) VMBuffer_Release(unit.lines.get());
    }
    s_units.units.clear();
}

}  // namespace

void VM_SetCodeChunk(const ChunkView& chunk)
{
    ReleaseBuffers();
    s_units.chunk = chunk;
    s_units.present = true;
    uint32_t count = 0;
    if (chunk.Word(0, &count) && count <= (chunk.length - 4) / 4) s_units.units.resize(count);
}

void VM_AttachBytecode(CCode* code)
{
    if (!s_units.present || code == nullptr) return;
    const uint32_t index = static_cast<uint32_t>(code->m_codeIndex);
    if (index >= s_units.units.size()) return;
    CodeUnit& unit = s_units.units[index];
    if (!unit.read) {
        unit.read = true;
        VMCodeEntry entry;
        if (VM_ReadCodeEntry(s_units.chunk, index, &entry)) {
            unit.buffer = std::make_unique<VMBuffer>(entry.bytecode, entry.size, entry.localsCount, entry.argumentWord);
            if (entry.linePairs != nullptr)
                unit.lines = std::make_unique<VMBuffer>(entry.linePairs, entry.linePairBytes);
            unit.name = entry.name;
            unit.entryOffset = entry.entryOffset;
        }
    }
    if (unit.buffer == nullptr) return;
    code->m_pBytecode = unit.buffer.get();
    code->m_pLineInfo = unit.lines.get();
    code->m_entryOffset = unit.entryOffset;
    if (code->m_pName == nullptr) code->m_pName = unit.name;
}

void VM_FreeCodeUnits()
{
    ReleaseBuffers();
    s_units = CodeUnits{};
}
