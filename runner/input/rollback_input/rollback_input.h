// What a rollback session's input bytes mean: game code binds labels to input
// constants, the local devices are sampled and packed into a few bits per
// entry each frame, and every player's bytes of the simulated frame unpack
// into named values with pressed and released edges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OVObjectBase;
struct RValue;

enum RollbackInputConstant : int32_t {
    ROLLBACK_INPUT_PAD_FIRST = 32769,
    ROLLBACK_INPUT_PAD_SHOULDER_LB = 32775,
    ROLLBACK_INPUT_PAD_SHOULDER_RB = 32776,
    ROLLBACK_INPUT_PAD_AXIS_FIRST = 32785,
    ROLLBACK_INPUT_PAD_AXIS_LAST = 32788,
    ROLLBACK_INPUT_MOUSE_ROOM_X = 40960,
    ROLLBACK_INPUT_MOUSE_ROOM_Y = 40961,
    ROLLBACK_INPUT_MOUSE_WINDOW_X = 40962,
    ROLLBACK_INPUT_MOUSE_WINDOW_Y = 40963,
    ROLLBACK_INPUT_WHEEL_UP = 40964,
    ROLLBACK_INPUT_WHEEL_DOWN = 40965,
};

struct RollbackInputEntry {
    std::string label;
    int32_t constant = 0;
    std::string pressed;   // label + "_pressed"
    std::string released;  // label + "_released"
};

// The packed width of a constant in bits: 1, 8 (analogue buttons), 9 (axes),
// 14 (window coordinates) or 32 (room coordinates).
int32_t RollbackInput_Width(int32_t constant);

// Replaces the definition from a struct of labels bound to a constant or an
// array of constants; errors go through Error_Show.
void RollbackInput_Define(OVObjectBase* definition);
// The same from entries already read (labels and constants in member order).
void RollbackInput_DefineEntries(const std::vector<RollbackInputEntry>& entries);
void RollbackInput_DefineMock(int32_t player, OVObjectBase* definition);
// Installs the default keys when the definition is empty.
void RollbackInput_SetDefault();
// The definition, sorted by constant.
const std::vector<RollbackInputEntry>& RollbackInput_Entries();
// Bytes per player per frame.
int32_t RollbackInput_GetSize();
int32_t RollbackInput_PlayerCount();
void RollbackInput_SetPlayerCount(int32_t count);

// Samples the local devices into the local input (S bytes).
const uint8_t* RollbackInput_SampleLocal();
// All players' bytes of the frame being simulated (S x players), and of the
// frame simulated before it (what a saved state carries).
uint8_t* RollbackInput_FrameInputs();
uint8_t* RollbackInput_PreviousFrameInputs();
void RollbackInput_NextFrame();

// Reads and advances by the constant's width, most significant bit first.
uint32_t RollbackInput_ReadBits(const uint8_t* bytes, int32_t constant, int32_t* bitOffset);
void RollbackInput_WriteBits(uint8_t* bytes, int32_t bitOffset, uint32_t value, int32_t width);
// An axis in -1..1 as its packed number (0..500), and back.
uint32_t RollbackInput_AxisSample(float axis);
float RollbackInput_AxisValue(uint32_t packed);

struct RollbackInputValue {
    const char* name;
    double value;
};
// A player's values of the simulated frame in definition order, each name
// once (the first non-zero value wins); false for a player out of range.
bool RollbackInput_ReadValues(int32_t player, std::vector<RollbackInputValue>* values);
// The struct game code gets; with the sync-test flag a mock definition of
// the player overrides members with the live local devices.
void RollbackInput_GetPlayerInput(RValue* result, int32_t player, bool syncTest);

// Leaving a session: mock definitions and player buffers go; the definition stays.
void RollbackInput_Reset();
// Everything back to a fresh process (the definition too).
void RollbackInput_Clear();
