// Indexes of the game-data file's assets that the compiled code names.
#pragma once

#include <cstdint>

namespace game {

// Object indexes; slot 1 is empty.
enum GameObject : int32_t {
    OBJ_ARITHMETIC_UNIT = 0,
    OBJ_BLOCK_SUPER = 2,
    OBJ_BLOCK = 3,
    OBJ_BLOCKS_FRAME = 4,
    OBJ_COMPONENT_CONTROL_UNIT = 5,
    OBJ_COMPONENT_HIGHLIGHT = 6,
    OBJ_COMPONENT_ISBQ = 7,
    OBJ_COMPONENT_RAM = 8,
    OBJ_COMPONENT = 9,
    OBJ_CON = 10,
    OBJ_EFLAGS_REGISTER = 11,
    OBJ_EXTENDED_REGISTER = 12,
    OBJ_GPU_FRIENDLY_DRAW = 13,
    OBJ_INPUT_DEVICES = 14,
    OBJ_LABEL = 15,
    OBJ_LOGOLETTER = 16,
    OBJ_MOD_RM_BYTE_BLOCK = 17,
    OBJ_PRELOADER = 18,
    OBJ_OUTGOING_LINKS = 19,
    OBJ_OUTPUT_DEVICE = 20,
    OBJ_PROGRAM_FRAME = 21,
    OBJ_MACRO_BLOCK = 22,
    OBJ_PULSE_WIRE = 23,
    OBJ_REGISTER = 24,
    OBJ_RUNTIME_SETTINGS = 25,
    OBJ_V_OPERATING_SYSTEM = 26,
    GAME_OBJECT_SLOTS = 27,
};

// Sprite indexes; slot 5 is empty.
enum GameSprite : int32_t {
    SPR_EDITOR_DECORATION = 0,
    SPR_EDIT_BUTTON = 1,
    SPR_GROUP_ICONS = 2,  // one frame a palette group, 0 to 8
    SPR_INFO_BUTTON = 3,
    SPR_LOAD_WARNING = 4,  // four frames, rising severity
    SPR_DISCARD_BIN = 6,   // closed, open
    SPR_CLOSE_MARK = 7,
    SPR_SPEAKER = 8,  // muted, then four volume steps
    GAME_SPRITE_SLOTS = 9,
};

// Fonts 0 to 3: block texts, titles, most texts, register part names.
enum GameFont : int32_t { FNT_BLOCKS = 0, FNT_TITLES = 1, FNT_TEXT = 2, FNT_REGISTER_PARTS = 3, GAME_FONT_COUNT = 4 };

// The one room and its size: the view, the application surface and the GUI.
constexpr int32_t kRoomWidth = 5464;
constexpr int32_t kRoomHeight = 3072;

}  // namespace game
