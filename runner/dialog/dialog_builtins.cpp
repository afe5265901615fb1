// The dialog built-ins: each modal one ends by clearing the keyboard and
// mouse, so that nothing held or pressed while it was up reaches the game.
#include "runner/dialog/dialog_builtins.h"

#include <string>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_text.h"
#include "runner/debug/debugger_link.h"
#include "runner/dialog/dialog_text.h"
#include "runner/dialog/input_query.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/script/argument_getters.h"

namespace dialog_builtins {

// Any value as text, as string concatenation writes it.
std::string AnyText(const RValue* value)
{
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    RValue_AppendString(&cursor, &base, &capacity, value);
    std::string text(base != nullptr ? base : "");
    MM_Free(base);
    return text;
}

// After a modal dialog: the dialog had every release, so a button held when
// it came up is let go here (its pointer record with it) before the clear.
void ClearInput()
{
    IO_MouseUpEvent(1, IO_GetWindowMouseX(), IO_GetWindowMouseY());
    IO_Clear();
}

std::string StringArg(const RValue* args, int32_t index)
{
    const char* text = Arg_GetString(args, index);
    return text != nullptr ? text : "";
}

}  // namespace dialog_builtins

using namespace dialog_builtins;

void F_ShowMessage(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string text = AnyText(&args[0]);
    Debug_AddEvent("Show modal dialog", 2);
    InputQuery_ShowMessage(Dialog_Caption(), text.c_str());
    ClearInput();
}

void F_ShowQuestion(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string text = AnyText(&args[0]);
    Debug_AddEvent("Show modal dialog", 2);
    const bool yes = InputQuery_ShowQuestion(Dialog_Caption(), text.c_str());
    ClearInput();
    RValue_InitReal(&result, yes ? 1.0 : 0.0);
}

void F_ShowMessageAsync(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string text = AnyText(&args[0]);
    const int32_t id = InputQuery_MessageAsync(Dialog_Caption(), text.c_str());
    IO_Clear();
    RValue_InitReal(&result, id);
}

void F_ShowQuestionAsync(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string text = AnyText(&args[0]);
    const int32_t id = InputQuery_QuestionAsync(Dialog_Caption(), text.c_str());
    IO_Clear();
    RValue_InitReal(&result, id);
}

void F_ShowError(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string text = StringArg(args, 0);
    // The abort flag is read as the argument list asks, and changes nothing.
    (void)Arg_GetBool(args, 1);
    Error_ShowText(text.c_str());
    Debug_AddEvent("Show error", 2);
}

void F_ShowInfo(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    g_DebugConsole->Output("show_info(str) not supported\n");
    IO_Clear();
}

void F_LoadInfo(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    g_DebugConsole->Output("load_info(str) not supported\n");
    RValue_InitReal(&result, 0.0);
}

void F_GetInteger(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string prompt = StringArg(args, 0);
    const std::string initial = AnyText(&args[1]);
    std::string answer;
    // Cancelled, the result stays as the caller set it.
    if (InputQuery_ShowModal(Dialog_Caption(), prompt.c_str(), initial.c_str(), &answer))
        RValue_InitReal(&result, Dialog_ReadNumber(answer.c_str()));
    ClearInput();
}

void F_GetString(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string prompt = StringArg(args, 0);
    const std::string initial = AnyText(&args[1]);
    std::string answer;
    InputQuery_ShowModal(Dialog_Caption(), prompt.c_str(), initial.c_str(), &answer);
    ClearInput();
    RValue_InitString(&result, answer.c_str());
}

void F_GetIntegerAsync(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string prompt = StringArg(args, 0);
    const std::string initial = AnyText(&args[1]);
    RValue_InitReal(&result, InputQuery_ShowAsync(Dialog_Caption(), prompt.c_str(), initial.c_str()));
}

void F_GetStringAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_GetIntegerAsync(result, self, other, argc, args);
}

void F_GetLoginAsync(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const std::string user = StringArg(args, 0);
    const std::string password = StringArg(args, 1);
    RValue_InitReal(&result, InputQuery_LoginAsync(user.c_str(), password.c_str()));
}
