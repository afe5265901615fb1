// Constants, the room order, score, lives and health, and the game's own
// texts and folders.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance_world.h"
#include "runner/room/room_commands.h"
#include "runner/room/room_table.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/room/variables/instance_variables_internal.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/save_path.h"

using namespace instance_variables;
using namespace global_variables;

// Gives scripts named access to game-wide state through tables that pair each name with a getter
// and an optional setter. A getter writes its answer into the RValue it is handed, and a null
// setter marks a row as read-only. Score, lives and health live here as plain globals, and the
// lives and health setters also raise an event when the value drops to zero or below. The working
// folder is shared state too: WorkingDirectory_SetFromGameFile must run before its row can show
// the game's folder. The accessor functions at the end hand the tables out for registration.
int32_t g_Score = 0;
// Starts below 1, so a first write of 0 raises no event: SetLives needs an earlier value of at
// least 1.
int32_t g_Lives = -1;
double g_Health = 100.0;

namespace {

// Subtypes handed to PerformEventAll together with EVENT_OTHER. They select which event the
// instances run, so they must match the numbering the event code uses.
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;

// Empty until WorkingDirectory_SetFromGameFile finds a folder. Otherwise it ends in the separator
// that was found in the path.
std::string s_workingDirectory;

bool Pointer(RValue* out, void* pointer)
{
    // Release comes first, while the value still describes what it holds. Overwriting the kind
    // before this would lose track of a counted string or similar content.
    RValue_Release(out);
    out->ptr = pointer;
    out->flags = 0;
    out->kind = VALUE_PTR;
    return true;
}

// Bit 0 of the header byte works in reverse: clear means debug mode is on. A byte of 2 reads as
// 1.0, and a byte of 3 reads as 0.0.
bool GetDebugMode(CInstance*, int32_t, RValue* out) { return Real(out, (g_GameHeader.debugByte & 1) == 0 ? 1.0 : 0.0); }
// The invalid pointer has every bit set, which keeps it distinct from pointer_null.
bool GetPointerInvalid(CInstance*, int32_t, RValue* out) { return Pointer(out, reinterpret_cast<void*>(intptr_t{-1})); }
bool GetPointerNull(CInstance*, int32_t, RValue* out) { return Pointer(out, nullptr); }
bool GetUndefined(CInstance*, int32_t, RValue* out) { return Undefined(out); }
bool GetNaN(CInstance*, int32_t, RValue* out) { return Real(out, std::numeric_limits<double>::quiet_NaN()); }
bool GetInfinity(CInstance*, int32_t, RValue* out) { return Real(out, std::numeric_limits<double>::infinity()); }

bool GetRoom(CInstance*, int32_t, RValue* out) { return Reference(out, REFTYPE_ROOM, g_CurrentRoomIndex); }
bool SetRoom(CInstance*, int32_t, RValue* value)
{
    // The room index is not stored here. The request goes to Command_RoomGoto with the present
    // transition kind, while GetRoom reads g_CurrentRoomIndex, which this setter leaves alone.
    Command_RoomGoto(Arg_GetInt32(value, 0), g_TransitionKind);
    return true;
}
bool GetRoomFirst(CInstance*, int32_t, RValue* out) { return Reference(out, REFTYPE_ROOM, Room_First()); }
bool GetRoomLast(CInstance*, int32_t, RValue* out) { return Reference(out, REFTYPE_ROOM, Room_Last()); }
bool GetTransitionKind(CInstance*, int32_t, RValue* out) { return Real(out, g_TransitionKind); }
bool SetTransitionKind(CInstance*, int32_t, RValue*)
{
    // The written value is never looked at. Any write logs this message and puts the kind back to
    // 0, which is then what SetRoom passes on.
    g_DebugConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_TransitionKind = 0;
    return true;
}
bool GetTransitionSteps(CInstance*, int32_t, RValue* out) { return Real(out, 0.0); }
// Writes are accepted and dropped, so a script that assigns transition_steps keeps running and
// still reads 0.
bool SetTransitionSteps(CInstance*, int32_t, RValue*) { return true; }

bool GetScore(CInstance*, int32_t, RValue* out) { return Real(out, g_Score); }
bool SetScore(CInstance*, int32_t, RValue* value)
{
    g_Score = IntegerRule(value);
    return true;
}
bool GetLives(CInstance*, int32_t, RValue* out) { return Real(out, g_Lives); }
// The event runs after the store, so its code sees the new value.
bool SetLives(CInstance*, int32_t, RValue* value)
{
    // The old value has to be taken before the store, because the event depends on the crossing
    // and not on the new value alone.
    const int32_t before = g_Lives;
    g_Lives = IntegerRule(value);
    // Going from 1 to 0 or from 3 to -2 raises the event; going from 0 to -1 does not. An event
    // handler that sets lives back to 3 therefore doesn't trigger it again.
    if (before >= 1 && g_Lives <= 0) PerformEventAll(EVENT_OTHER, kOtherNoMoreLives);
    return true;
}
bool GetHealth(CInstance*, int32_t, RValue* out) { return Real(out, g_Health); }
bool SetHealth(CInstance*, int32_t, RValue* value)
{
    const double before = g_Health;
    g_Health = Number(value);
    // Same crossing test as lives, but on doubles: 0.5 to 0 raises the event, while 10 to 0.5 does
    // not. A NaN fails both comparisons, so it raises nothing on the way in or out.
    if (before > 0.0 && g_Health <= 0.0) PerformEventAll(EVENT_OTHER, kOtherNoMoreHealth);
    return true;
}

bool GetGameId(CInstance*, int32_t, RValue* out) { return Real(out, g_GameHeader.gameId); }
bool GetDisplayName(CInstance*, int32_t, RValue* out)
{
    // A header without a display name reads as this fixed text, whereas GetProjectName falls back
    // to an empty text.
    return String(out, g_GameHeader.displayName != nullptr ? g_GameHeader.displayName : "Made with Quillwork");
}
bool GetProjectName(CInstance*, int32_t, RValue* out)
{
    return String(out, g_GameHeader.name != nullptr ? g_GameHeader.name : "");
}
bool GetSaveId(CInstance*, int32_t, RValue* out)
{
    return String(out, WithTrailingSeparator(Runner_GetSaveAreaRoot()).c_str());
}
bool GetWorkingDirectory(CInstance*, int32_t, RValue* out)
{
    return String(out, WithTrailingSeparator(s_workingDirectory.c_str()).c_str());
}
bool GetFolderOrUndefined(const char* folder, RValue* out)
{
    // A missing folder reads as undefined and not as an empty text, so a script can tell the two
    // apart. The folder is passed on as it stands, with no separator added.
    return folder != nullptr ? String(out, folder) : Undefined(out);
}
bool GetTempDirectory(CInstance*, int32_t, RValue* out) { return GetFolderOrUndefined(File_GetTempDirectory(), out); }
bool GetCacheDirectory(CInstance*, int32_t, RValue* out) { return GetFolderOrUndefined(File_GetCacheDirectory(), out); }
// The program file's folder, its last '/' kept.
bool GetProgramDirectory(CInstance*, int32_t, RValue* out)
{
    const std::string program = Runner_GetProgramPath();
    // Only '/' is searched for. A program path of /opt/game/run gives /opt/game/, since the cut
    // keeps the slash, and WithTrailingSeparator then has nothing to add.
    const size_t cut = program.rfind('/');
    return String(out,
                  WithTrailingSeparator(cut == std::string::npos ? "" : program.substr(0, cut + 1).c_str()).c_str());
}

// Ids follow row order within a family, so inserting or moving a row shifts the ids of those after
// it.
constexpr GlobalVariableRow kConstantRows[] = {
    {"debug_mode", GetDebugMode, nullptr},
    {"pointer_invalid", GetPointerInvalid, nullptr},
    {"pointer_null", GetPointerNull, nullptr},
    {"undefined", GetUndefined, nullptr},
    {"NaN", GetNaN, nullptr},
    {"infinity", GetInfinity, nullptr},
};

constexpr GlobalVariableRow kRoomOrderRows[] = {
    {"room", GetRoom, SetRoom},
    {"room_first", GetRoomFirst, nullptr},
    {"room_last", GetRoomLast, nullptr},
    {"transition_kind", GetTransitionKind, SetTransitionKind},
    {"transition_steps", GetTransitionSteps, SetTransitionSteps},
};

constexpr GlobalVariableRow kScoreRows[] = {
    {"score", GetScore, SetScore},
    {"lives", GetLives, SetLives},
    {"health", GetHealth, SetHealth},
};

constexpr GlobalVariableRow kGameRows[] = {
    {"game_id", GetGameId, nullptr},
    {"game_display_name", GetDisplayName, nullptr},
    {"game_project_name", GetProjectName, nullptr},
    {"game_save_id", GetSaveId, nullptr},
    {"working_directory", GetWorkingDirectory, nullptr},
    {"temp_directory", GetTempDirectory, nullptr},
    {"cache_directory", GetCacheDirectory, nullptr},
    {"program_directory", GetProgramDirectory, nullptr},
};

}  // namespace

std::span<const GlobalVariableRow> GlobalVariables_ConstantRows() { return kConstantRows; }
std::span<const GlobalVariableRow> GlobalVariables_RoomOrderRows() { return kRoomOrderRows; }
std::span<const GlobalVariableRow> GlobalVariables_ScoreRows() { return kScoreRows; }
std::span<const GlobalVariableRow> GlobalVariables_GameRows() { return kGameRows; }

void WorkingDirectory_SetFromGameFile(const char* gameFilePath)
{
    const std::string path = gameFilePath != nullptr ? gameFilePath : "";
    size_t separator = path.find_last_of('/');
    // The backslash counts only when the path has no '/' at all. C:\games\data.bin gives
    // C:\games\, but a/b\c gives a/, because the forward slash wins even when a backslash comes
    // later.
    if (separator == std::string::npos) separator = path.find_last_of('\\');
    // A bare name, or one whose only separator opens it, leaves no folder.
    s_workingDirectory = separator == std::string::npos || separator == 0 ? "" : path.substr(0, separator + 1);
    // With no folder there is nothing to log. The earlier folder has already been cleared by then,
    // so a second call with a bare name leaves the folder empty.
    if (s_workingDirectory.empty()) return;
    const std::string rule(73, '#');
    g_DebugConsole->Output("%s\n", rule.c_str());
    g_DebugConsole->Output("####!!!!$$$$$$ pwd - %s\n", s_workingDirectory.c_str());
    g_DebugConsole->Output("%s\n", rule.c_str());
}
