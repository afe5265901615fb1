// game_save, game_save_buffer, game_load and game_load_buffer.
#include <cstdint>

#include "runner/core/value/value.h"
#include "runner/gamestate/game_state.h"
#include "runner/script/argument_getters.h"

// Thin script handlers that each pass argument 0 to the matching GameState call; the buffer pair
// hand its bool back to the script, the file pair leave the result undefined.
void F_GameSave(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RValue_InitUndefined(&result);
    GameState_SaveFile(Arg_GetString(args, 0));
}

void F_GameSaveBuffer(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RValue_InitBool(&result, GameState_SaveBuffer(Arg_GetInt32(args, 0)));
}

void F_GameLoad(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    RValue_InitUndefined(&result);
    GameState_LoadFile(Arg_GetString(args, 0));
}

void F_GameLoadBuffer(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    // True can't promise a restored game: the load is only queued here, and the buffer is looked
    // up again when it is applied.
    RValue_InitBool(&result, GameState_LoadBuffer(Arg_GetInt32(args, 0)));
}
