// What saving and loading programs share: the path of a program, the debug
// log, the player's messages and the file built-ins they ask.
#pragma once

#include <string>

#include "runner/compiled_code/compiled_code.h"

namespace game::program_file {

// "myprograms\" + name + ".cvlp".
std::string ProgramPath(const std::string& name);
// The text of a string value; "" for any other value (a cancelled query's).
std::string TextOf(const qwl::Value& value);
// The saving and loading text `text` (an index of its strings) with `tail` after it.
qwl::Value Joined(int32_t text, const std::string& tail);

// show_debug_message(text).
void Log(CInstance* self, CInstance* other, const qwl::Value& text);
// show_message(text), then con.selection_marquee := 0: the press that
// brought the message up (a file of the open list, over the desk) may have
// started a selection rectangle, and its release went to the message box.
void Tell(CInstance* self, CInstance* other, const qwl::Value& text);
// file_exists(path).
bool Exists(CInstance* self, CInstance* other, const std::string& path);

// A block record's constructor body, with self the new struct: the 13 fields
// a BLOCK record lists (instruction_name ... value) from the arguments, and
// what a record does not carry: one-element argument lists and the placed
// size. A ModR/M record's own fields follow from argument 13 on.
constexpr int32_t kBlockRecordFieldCount = 13;
void PutBlockRecordFields(CInstance* self, CInstance* other, int32_t argc, RValue** args);

}  // namespace game::program_file
