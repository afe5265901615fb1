// Script-table rows the game's code calls by row: a call goes through the
// routine the table holds, as the runner's own calls by script id do.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"
#include "runner/script/link_record.h"

namespace game {

enum ScriptRow : int32_t {
    SCRIPT_DESTROY_BLOCK = 1,
    SCRIPT_BLOCK_RECORD = 2,        // ___struct___0, a placed block's record
    SCRIPT_MODRM_BLOCK_RECORD = 3,  // ___struct___1, its ModR/M block's record
    SCRIPT_PLACE_BLOCK = 4,
    SCRIPT_VALUE_32BITS_RECORD = 5,  // ___struct___2, a 32-bit value's record
    SCRIPT_PLACE_BLOCK_VALUE_32BITS = 6,
    SCRIPT_UPDATE_BLOCKS_IN_SYSTEM = 7,
    SCRIPT_DRAW_RECTANGLE_OUTLINE = 9,
    SCRIPT_GOLD_PINS = 10,
    SCRIPT_DRAW_LABEL = 12,
    SCRIPT_STRING_SHORTEN = 13,
    SCRIPT_HIGHLIGHT_RECORD = 14,  // ___struct___3
    SCRIPT_HIGHLIGHT_COMPONENT = 15,
    SCRIPT_PULSE_RECORD = 16,  // ___struct___4
    SCRIPT_PULSE_FROM_TO = 17,
    SCRIPT_DROP_SHADOW = 18,
    SCRIPT_LOGO_LETTER_RECORD = 19,  // ___struct___5
    SCRIPT_SUMMON_LOGO = 20,
    SCRIPT_DRAW_JUMP_ARROW = 21,
    SCRIPT_DEC_TO_HEX = 23,
    SCRIPT_FORMAT_HEX_4BYTES = 24,
    SCRIPT_FORMAT_HEX_2BYTES = 25,
    SCRIPT_FORMAT_HEX_1BYTE = 26,
    SCRIPT_HEX_TO_DEC = 27,
    SCRIPT_INTERPRET = 31,
    SCRIPT_EXPAND_MACRO = 45,
    SCRIPT_GET_PROGRAM_INFO = 54,
    SCRIPT_UPDATE_REGISTER_DATA = 56,
    SCRIPT_DATA_TO_DECIMAL = 57,
    SCRIPT_SAVE_PROGRAM = 59,
    SCRIPT_SAVE_PROGRAM_AS = 60,
    SCRIPT_LOADED_BLOCK_RECORD = 61,        // ___struct___7, a plain block read from a program file
    SCRIPT_LOADED_MODRM_BLOCK_RECORD = 62,  // ___struct___8, a ModR/M byte block read from one
    SCRIPT_LABEL_RECORD = 63,               // ___struct___9, a label read from one
    SCRIPT_LOAD_PROGRAM = 64,
    SCRIPT_DO_BIOS = 67,
    SCRIPT_PALETTE_FIRST = 75,       // ___struct___10, the first palette constructor
    SCRIPT_LABEL_DROP_RECORD = 156,  // ___struct___89, a label put into a cell
    SCRIPT_LABEL_TOOL_RECORD = 157,  // ___struct___90, the label tool's carried label
    SCRIPT_CON_RECORD_FIRST = 177,   // ___struct___91, the controller's first record

    // An imported macro's records: ___struct___109 a block's, ___struct___110 a ModR/M block's.
    SCRIPT_MACRO_BLOCK_RECORD = 250,
    SCRIPT_MACRO_MODRM_RECORD = 251,
};

// The script table the rows index (the link record's, game/link): attached
// before any game code runs, so the code below the table reaches it by row.
void ScriptRows_Attach(OVCScriptRow* rows);

// The routine row `row` runs now.
CompiledScriptRoutine ScriptRow_Routine(int32_t row);
// The callable id of the row (100000 + row once the game is linked).
double ScriptRow_Id(int32_t row);

}  // namespace game
