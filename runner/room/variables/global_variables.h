// The built-in variables that belong to the game rather than to an instance:
// the running script's arguments, constants, the current room with its
// legacy backgrounds and views, input, score, lives and health, time, the
// current event and the error state. They follow the instance rows in the
// built-in variable table; their getters and setters ignore self.
#pragma once

#include <cstdint>
#include <span>

#include "runner/script/builtin_variables.h"

class CInstance;
struct RefString;
struct RValue;

struct GlobalVariableRow {
    const char* name;
    BuiltinVarGetter getter;
    BuiltinVarSetter setter;  // null: read-only
};

// The families of rows whose state a higher subsystem owns. Each owner hands
// its rows over at start-up, before the registration; the rows keep their
// places (and so their ids) in the table. A family not handed over adds no rows.
struct GlobalVariableFamilies {
    std::span<const GlobalVariableRow> input;  // mouse_x ... keyboard_string
    std::span<const GlobalVariableRow> audio;  // audio_bus_main
    std::span<const GlobalVariableRow> os;     // os_type ... browser_height
    std::span<const GlobalVariableRow> wallpaper;  // wallpaper_config, wallpaper_subscription_data
};
extern GlobalVariableFamilies g_GlobalVariableFamilies;

// Registers the rows after the instance rows: argument_relative ...
// audio_bus_main, then the operating-system rows, then the rollback and
// live-wallpaper rows.
void BuiltinVar_RegisterGlobalVariables();
// The read-only variables of the operating system and the browser (the os
// family): os_type, os_device, os_version, os_browser, browser_width,
// browser_height.
void BuiltinVar_RegisterOSVariables();

// instance_id[index]: the index-th instance of the room's active list, or -4.
bool GlobalVar_GetInstanceId(CInstance* self, int32_t index, RValue* out);

// --- values held for these rows --------------------------------------------------

extern int32_t g_Score;
extern int32_t g_Lives;
extern double g_Health;
extern int32_t g_CursorSprite;
extern bool g_ShowScore;
extern bool g_ShowScoreSet;  // show_score was written
extern bool g_ShowLives;
extern bool g_ShowHealth;
extern RefString* g_CaptionScore;  // counted; null reads as empty
extern RefString* g_CaptionLives;
extern RefString* g_CaptionHealth;
extern int32_t g_FontTexturePageSize;

// The values a new run starts from (score 0, lives -1, health 100, ...);
// releases the captions.
void GlobalVariables_ResetRunValues();

// The working directory: the game file's folder, set once when the game file
// is loaded (empty for a bare file name). Read with a trailing separator.
void WorkingDirectory_SetFromGameFile(const char* gameFilePath);
