// Shared by the files of the global built-in variables: each family's rows,
// and the trailing-separator rule of the folder rows.
#pragma once

#include <span>
#include <string>

#include "runner/room/variables/global_variables.h"
#include "runner/script/builtin_variables.h"

struct RefString;

// In id order within each family; registration takes the families in order.
std::span<const GlobalVariableRow> GlobalVariables_ArgumentRows();
std::span<const GlobalVariableRow> GlobalVariables_ConstantRows();   // debug_mode ... infinity
std::span<const GlobalVariableRow> GlobalVariables_RoomOrderRows();  // room ... transition_steps
std::span<const GlobalVariableRow> GlobalVariables_ScoreRows();      // score, lives, health
std::span<const GlobalVariableRow> GlobalVariables_GameRows();       // game_id ... program_directory
std::span<const GlobalVariableRow> GlobalVariables_RoomRows();       // instance_count ... view_camera
std::span<const GlobalVariableRow> GlobalVariables_CursorRows();     // cursor_sprite, after the input family
std::span<const GlobalVariableRow> GlobalVariables_CaptionRows();    // show_score ... caption_health
std::span<const GlobalVariableRow> GlobalVariables_TimeRows();       // fps ... error_last
std::span<const GlobalVariableRow> GlobalVariables_SystemRows();     // application_surface, font_texture_page_size
// The rows of subsystems that register their own once built.
std::span<const GlobalVariableRow> GlobalVariables_RollbackRows();

namespace global_variables {

// A folder as the rows show it: '\' appended unless it ends in '/' or '\'.
std::string WithTrailingSeparator(const char* folder);
bool String(RValue* out, const char* text);
// A counted copy of the record; null reads as the empty string.
bool StringRecord(RValue* out, RefString* record);
// The caption rule: a string value's record is kept (counted), any other kind empties.
void SetStringRecord(RefString** slot, const RValue* value);

}  // namespace global_variables
