// The instruction palette: the 79 block templates the player builds programs
// from, each built into a palette_entry record by its own struct constructor.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

namespace game {

enum PaletteModrm : int32_t { MODRM_FALSE, MODRM_TRUE, MODRM_NUMBER_ONE };

// One template: what its constructor writes, and the instruction code and
// group the palette builder hands it.
struct PaletteTemplate {
    const char* instructionName;
    const char* longname;
    const char* subtitle;
    const char* opcode;
    const char* argtypes[2];  // one or two operands; a second null is none
    const char* args[2];
    const char* purpose;
    int32_t instructionWidth;
    PaletteModrm createsModrm;
    int32_t occupancy;
    int32_t instruction;
    int32_t group;
};

constexpr int32_t PALETTE_TEMPLATE_COUNT = 79;
constexpr int32_t PALETTE_IMMEDIATE_COUNT = 3;
extern const PaletteTemplate kPaletteTemplates[PALETTE_TEMPLATE_COUNT];

// The constructors in palette order (routines.h names each).
extern const CompiledScriptRoutine kPaletteConstructors[PALETTE_TEMPLATE_COUNT];

// The engine's packed colour: red in the low byte.
constexpr double PackColour(int32_t red, int32_t green, int32_t blue) { return red + 256.0 * green + 65536.0 * blue; }

// The fixed colours of the immediate templates.
constexpr double PALETTE_IMMEDIATE_MAIN = PackColour(128, 128, 128);
constexpr double PALETTE_IMMEDIATE_SECONDARY = PackColour(64, 64, 64);

}  // namespace game
