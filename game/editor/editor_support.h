// What the editor's scripts and events share: the code pane and the
// controller as targets, the cells of the memory array, named built-ins the
// link record does not list, and the placing and removal sounds.
#pragma once

#include <cstdint>

#include "game/names/game_strings.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"

namespace game::editor {

using qwl::Value;

// The memory array holds one cell per byte address, 0 to kMemoryCells - 1.
constexpr int32_t kMemoryCells = 1400;
// The engine's value for no instance.
constexpr double kNoInstance = -4;

// Sounds by role.
enum EditorSound : int32_t { SOUND_NOTHING_REMOVED = 0, SOUND_REMOVED = 1, SOUND_PLACED = 2, SOUND_PICKED_UP = 3 };

// The code pane and the controller, named by their object indexes.
Value CodePane();
Value Controller();
// A panel of the controller: con.eax ... con.ram.
Value ConPanel(const OVCVarRow& row);

// blocks_frame.blocks_array[address]: a runtime error outside the array.
Value Cell(double address);
void SetCell(double address, const Value& value);
// The runner's `cell == 0`: an instance reference never is.
bool IsEmpty(const Value& cell);
bool InMemory(double address);

double Number(const Value& value);
bool Truth(const Value& value);
bool SameText(const Value& value, GameStringUnit unit, int32_t text);
Value Text(GameStringUnit unit, int32_t text);
Value Int64(int64_t number);

// A built-in by its name, for those the link record does not list.
RValue* CallNamed(CInstance* self, CInstance* other, RValue* result, const char* name, int32_t argc, RValue** args);

// instance_destroy(instance).
void DestroyInstance(CInstance* self, CInstance* other, const Value& instance);
// audio_play_sound(sound, 1, false, global.vol).
void PlaySound(CInstance* self, CInstance* other, EditorSound sound);
// string(value).
Value String(CInstance* self, CInstance* other, const Value& value);
// An array literal of the values.
Value NewArray(CInstance* self, CInstance* other, Value* elements, int32_t count);

// The mouse of device 0 in GUI coordinates, and the left (1) or right (2)
// button pressed in this step or held now.
void MouseGui(CInstance* self, CInstance* other, double* x, double* y);
bool MousePressed(CInstance* self, CInstance* other, double button);
bool MouseHeld(CInstance* self, CInstance* other, double button);
// point_in_rectangle and point_in_triangle: edges inside, 32-bit floats.
bool InRectangle(CInstance* self, CInstance* other, double px, double py, double x1, double y1, double x2, double y2);
bool InTriangle(CInstance* self, CInstance* other, double px, double py, double x1, double y1, double x2, double y2,
                double x3, double y3);

// A game script through its row of the script table, so that a replaced row
// (a test double) is the one that runs.
Value CallRow(CInstance* self, CInstance* other, int32_t row, Value* args = nullptr, int32_t argc = 0);

}  // namespace game::editor
