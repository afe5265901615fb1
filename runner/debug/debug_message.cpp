/*
 * Turns a value into text and hands that text to the console, then to the debugger's event queue
 * unless the header's debug byte is set, then to the hook if one is installed. Strings are used in
 * place, while other kinds are built in a temporary buffer. That buffer has to outlive all the
 * receivers.
 */
#include "runner/debug/debug_message.h"

#include <cstring>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_text.h"
#include "runner/debug/debugger_link.h"
#include "runner/gamedata/game_data.h"

namespace {

constexpr size_t PIECE_LENGTH = 1023;
// Longer texts are split; the console cuts lines at 4095 characters.
constexpr size_t SPLIT_ABOVE = 1024;
constexpr int32_t INITIAL_TEXT_CAPACITY = 256;
constexpr int32_t kDebugEventMessage = 1;

DebugMessageLinkHook s_linkHook = nullptr;

void WriteText(const char* text)
{
    const size_t length = std::strlen(text);
    if (length <= SPLIT_ABOVE) {
        g_OutputConsole->Output("%s\n", text);
        return;
    }
    // The minus one keeps the closing piece from being empty: 2046 characters give one full piece
    // and a rest of 1023, 2047 give two and a rest of 1.
    const size_t pieces = (length - 1) / PIECE_LENGTH;
    for (size_t i = 0; i < pieces; ++i)
        g_OutputConsole->Output("%.*s", static_cast<int>(PIECE_LENGTH), text + i * PIECE_LENGTH);
    g_OutputConsole->Output("%s\n", text + pieces * PIECE_LENGTH);
}

}  // namespace

void DebugMessage_SetLinkHook(DebugMessageLinkHook hook) { s_linkHook = hook; }

void DebugMessage_Write(const RValue* value)
{
    char* built = nullptr;
    const char* text;
    if (RValue_Kind(value) == VALUE_STRING) {
        text = value->str != nullptr && value->str->Text() != nullptr ? value->str->Text() : "";
    } else {
        built = static_cast<char*>(MM_Alloc(INITIAL_TEXT_CAPACITY));
        built[0] = '\0';
        char* cursor = built;
        int32_t capacity = INITIAL_TEXT_CAPACITY;
        // The buffer's address and capacity are passed by pointer and may change, so text is taken
        // from built only afterwards.
        RValue_AppendString(&cursor, &built, &capacity, value);
        text = built;
    }
    WriteText(text);
    if (g_GameHeader.debugByte == 0) Debug_AddEvent(text, kDebugEventMessage);
    if (s_linkHook != nullptr) s_linkHook(text);
    MM_Free(built);
}
