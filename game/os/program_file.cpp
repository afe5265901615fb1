/*
 * Builds program file paths and wraps the runtime's debug log, message box and file check for the
 * code that saves programs. Fixed texts come from the saving and loading strings through
 * SavingText, as std::string so that pieces can be joined with +. Nothing is kept between calls;
 * Tell alone sets a game variable, once its message call has returned.
 */
#include "game/os/program_file.h"

#include "game/names/game_assets.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "runner/core/value/conversions.h"

namespace game::program_file {

namespace {

std::string SavingText(int32_t text) { return RValue_GetStringOrEmpty(&GameString(STRINGS_SAVING_LOADING, text)); }

}  // namespace

std::string ProgramPath(const std::string& name)
{
    // The name goes in as it stands: "demo" gives "myprograms\demo.cvlp", an empty name
    // "myprograms\.cvlp".
    return SavingText(str_saving_loading::myprograms) + name + SavingText(str_saving_loading::cvlp);
}

std::string TextOf(const qwl::Value& value)
{
    return RValue_Kind(value.get()) == VALUE_STRING ? RValue_GetStringOrEmpty(value.get()) : "";
}

qwl::Value Joined(int32_t text, const std::string& tail) { return qwl::Value((SavingText(text) + tail).c_str()); }

void Log(CInstance* self, CInstance* other, const qwl::Value& text)
{
    qwl::Value shown(text), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_show_debug_message, shown);
}

void Tell(CInstance* self, CInstance* other, const qwl::Value& text)
{
    qwl::Value shown(text), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_show_message, shown);
    qwl::Set(qwl::Target(static_cast<double>(OBJ_CON)), row_selection_marquee, qwl::Value(0.0));
}

bool Exists(CInstance* self, CInstance* other, const std::string& path)
{
    qwl::Value target(path.c_str()), exists;
    qwl::CallBuiltin(self, other, exists.get(), ref_file_exists, target);
    return RValue_ToBool(exists.get());
}

}  // namespace game::program_file
