/*
 * Runs the lines typed into the overlay's console and supplies its completion list and line
 * history. DebugOverlay_EnterLine splits a line into words, records and echoes it, then has the
 * first word looked up as a routine or a built-in variable. A routine is called with the remaining
 * words converted to values; a variable is just printed. Results and errors both go out through
 * g_DebugConsole. Completion stands apart from this path: it gathers matching names from the
 * runner's tables and sorts them by how well they fit the typed word.
 */
#include "runner/overlay/overlay_console.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "runner/gamedata/game_data.h"
#include "runner/lookup/asset_lookup.h"
#include "runner/overlay/overlay_text.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/script_builtins.h"
#include "runner/script/script_lookup.h"

namespace {

// The cast is needed because isspace is undefined for negative values, which bytes above 127 can
// be as plain char.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The first test that fits decides the type, so an asset's name wins over a number or plain text.
// "true" becomes a bool, "12" a real and "hello" a string. Quotes are already stripped by the
// splitter, so a quoted "12" is a real as well.
void Convert(RValue* out, const char* word)
{
    double real = 0.0;
    if (word == nullptr) {
        RValue_InitUndefined(out);
    } else if (std::strcmp(word, "global") == 0) {
        RValue_InitObject(out, g_pGlobalObject);
    } else if (Asset_GetRefByName(word, out)) {
    } else if (std::strcmp(word, "true") == 0) {
        RValue_InitBool(out, true);
    } else if (std::strcmp(word, "false") == 0) {
        RValue_InitBool(out, false);
    } else if (String_ToReal(word, &real)) {
        RValue_InitReal(out, real);
    } else {
        RValue_InitString(out, word);
    }
}

}  // namespace

// Cuts text up in place: the returned pointers lead into it, so it must be writable and outlive
// them. Spaces inside quotes don't split, and an unclosed quote runs to the end of the text. The
// line say "a b" 3 gives say, a b and 3.
std::vector<char*> DebugOverlay_SplitCommandLine(char* text)
{
    std::vector<char*> words;
    char* p = text;
    while (*p != '\0') {
        while (*p != '\0' && IsSpace(*p)) ++p;
        if (*p == '\0') break;
        char* start = p;
        bool quoted = false;
        while (*p != '\0' && (quoted || !IsSpace(*p))) {
            if (*p == '"') quoted = !quoted;
            ++p;
        }
        // Noted before the terminator overwrites the separator. At the real end p must stay where
        // it is, or the outer loop would read past the text.
        const bool more = *p != '\0';
        *p = '\0';
        const size_t length = static_cast<size_t>(p - start);
        // Quotes are removed only when they enclose the whole word; x"a b" keeps its own. The
        // length test stops a lone quote from counting as both ends, while a bare pair gives an
        // empty word.
        if (length >= 2 && start[0] == '"' && start[length - 1] == '"') {
            start[length - 1] = '\0';
            ++start;
        }
        words.push_back(start);
        if (more) ++p;
    }
    return words;
}

namespace {

// A command whose call raises leaves its message and call stack in the log,
// and the game goes on: a typed command is the developer's, not the game's.
void LogException(const RValue* value)
{
    const RValue* message = OVQWLException_Member(value, "message");
    const bool text = message != nullptr && RValue_Kind(message) == VALUE_STRING;
    g_DebugConsole->Output("ERROR : %s\n", text ? RValue_GetStringOrEmpty(message) : "");
    const RValue* stack = OVQWLException_Member(value, "stacktrace");
    // An exception without a usable call stack leaves only its message line.
    if (stack == nullptr || RValue_Kind(stack) != VALUE_ARRAY || stack->arr == nullptr) return;
    for (int32_t i = 0; i < stack->arr->m_length; ++i) {
        const RValue* entry = &stack->arr->m_pItems[i];
        g_DebugConsole->Output("%s\n", RValue_Kind(entry) == VALUE_STRING ? RValue_GetStringOrEmpty(entry) : "");
    }
}

}  // namespace

void DebugOverlay_ExecuteCommand(int32_t count, char** words, bool quiet)
{
    if (count < 1) return;
    int32_t id = -1;
    // Built-in routines are tried before scripts, so a script of the same name can't be reached
    // from here. Variables come last.
    if (!Builtin_Find(words[0], &id)) id = Script_FindIdByName(words[0]);
    auto* global = reinterpret_cast<CInstance*>(g_pGlobalObject);
    if (id < 0) {
        const int32_t variable = BuiltinVar_Find(words[0]);
        if (variable < 0) {
            g_DebugConsole->Output("ERROR : unknown command \"%s\"\n", words[0]);
            return;
        }
        RValue value;
        BuiltinVar_Get(global, variable, ARRAY_INDEX_NO_INDEX, &value);
        // Words after a variable's name are ignored: it can be read here but not assigned.
        if (!quiet) g_DebugConsole->Output("%s\n", Overlay_ValueText(&value).c_str());
        RValue_Free(&value);
        return;
    }
    // F_ScriptExecute expects the routine's id as its first argument, so the id takes the place of
    // the command's name and words[i] lands in args[i]. A command with two parameters gives a
    // count of 3.
    std::vector<RValue> args(static_cast<size_t>(count));
    RValue_InitReal(&args[0], id);
    for (int32_t i = 1; i < count; ++i) Convert(&args[static_cast<size_t>(i)], words[i]);
    RValue result;
    RValue_InitUndefined(&result);
    bool failed = false;
    // Both handlers fall through to the frees below, so a failed call still releases its result
    // and arguments. Result starts as undefined so that it can be freed even if the call never set
    // it.
    try {
        F_ScriptExecute(result, global, global, count, args.data());
    } catch (OVQWLException& exception) {
        failed = true;
        LogException(&exception.value);
    } catch (...) {
        // Anything else must not unwind through the overlay's frame.
        failed = true;
        g_DebugConsole->Output("ERROR : unhandled exception");
    }
    if (!quiet && !failed) g_DebugConsole->Output("%s\n", Overlay_ValueText(&result).c_str());
    RValue_Free(&result);
    for (RValue& arg : args) RValue_Free(&arg);
}

// Names that start with the word come first, then shorter ones, then byte order. For "draw",
// draw_text precedes draw_sprite, and my_draw follows both although it is the shortest. Zero is
// returned only for equal names, which keeps the order consistent for the sort.
int DebugOverlay_CompareCandidates(const char* word, const char* a, const char* b)
{
    const size_t n = std::strlen(word);
    const bool aStarts = std::strncmp(a, word, n) == 0;
    const bool bStarts = std::strncmp(b, word, n) == 0;
    if (aStarts != bStarts) return aStarts ? -1 : 1;
    const size_t la = std::strlen(a);
    const size_t lb = std::strlen(b);
    if (la != lb) return la < lb ? -1 : 1;
    return std::strcmp(a, b);  // unsigned byte order
}

// Collects pointers to the names, not copies, so the list is good only while the tables behind it
// stay unchanged. The word may occur anywhere in a name, and an empty word matches everything.
void DebugOverlay_CollectCandidates(std::vector<const char*>* candidates, const char* word)
{
    candidates->clear();
    auto consider = [&](const char* name) {
        if (name != nullptr && std::strstr(name, word) != nullptr) candidates->push_back(name);
    };
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argumentCount = 0;
        Builtin_GetInfo(i, &name, &routine, &argumentCount);
        // Skips names with an @ in first or second place; the second character is read only when
        // the first isn't the terminator.
        if (name == nullptr || name[0] == '@' || (name[0] != '\0' && name[1] == '@')) continue;
        consider(name);
    }
    for (int32_t i = 0; i < BuiltinVar_Count(); ++i) consider(BuiltinVar_Name(i));
    // Named variables are numbered from VARIABLE_ID_NAMED_BASE; a position
    // the game left empty has no name to offer.
    for (int32_t i = 0; i < Variable_InstanceNameCount(); ++i) {
        const int32_t id = VARIABLE_ID_NAMED_BASE + i;
        if (Variable_HasInstanceName(id)) consider(Variable_InstanceName(id));
    }
    for (uint32_t i = 0; i < g_StringTable.count; ++i) {
        const char* text = GameData_GetString(i);
        // Texts with spaces, line breaks or an @ are passed over. The cheap match on word comes
        // before the search for duplicates, which walks every candidate so far.
        if (text == nullptr || std::strpbrk(text, " \r\n@") != nullptr || std::strstr(text, word) == nullptr) continue;
        if (std::none_of(candidates->begin(), candidates->end(),
                         [text](const char* name) { return std::strcmp(name, text) == 0; }))
            candidates->push_back(text);
    }
    std::stable_sort(candidates->begin(), candidates->end(), [word](const char* a, const char* b) {
        return DebugOverlay_CompareCandidates(word, a, b) < 0;
    });
}

// The first step after a reset gives the newest line in either direction. From there up goes to
// older lines and down to newer ones, wrapping at both ends: with a, b, c, repeated up gives c, b,
// a, c. The result points into the history itself.
const std::string* ConsoleHistory::Step(bool up)
{
    if (lines.empty()) return nullptr;
    if (!HasCurrent()) {
        current = std::prev(lines.end());
    } else if (up) {
        current = current == lines.begin() ? std::prev(lines.end()) : std::prev(current);
    } else {
        current = std::next(current);
        if (current == lines.end()) current = lines.begin();
    }
    return &*current;
}

void ConsoleHistory::Add(const char* line)
{
    lines.emplace_back(line);
    current = lines.end();
}

// Answers true once per change of length, so calling it again with unchanged text doesn't restart
// completion. A false answer leaves *lastLength as it was.
bool DebugOverlay_CompletionWanted(int32_t length, int32_t* lastLength)
{
    if (length < 2 || length == *lastLength) return false;
    *lastLength = length;
    return true;
}

void DebugOverlay_EnterLine(ConsoleHistory* history, const char* line)
{
    // The splitter writes terminators into its text, so it gets a copy; the history and the echo
    // need the line whole. The words point into this copy, which lives until the command is done.
    std::string copy = line;
    std::vector<char*> words = DebugOverlay_SplitCommandLine(copy.data());
    if (!words.empty()) {
        history->Add(line);
        // Echoed before the call so that the command's own output appears below it.
        g_DebugConsole->Output(">%s\n", line);
        DebugOverlay_ExecuteCommand(static_cast<int32_t>(words.size()), words.data(), false);
    }
    // Done for a blank line too, though that is neither stored nor run.
    history->Reset();
}
