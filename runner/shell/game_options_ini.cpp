// The start-up options of "options.ini".
#include <algorithm>
#include <cstring>

#include "runner/core/command_line.h"
#include "runner/core/timing.h"
#include "runner/debug/debug_overlay.h"
#include "runner/physics/physics_world.h"
#include "runner/script/vm_switches.h"
#include "runner/shell/game_options.h"
#include "runner/storage/ini_file.h"
#include "runner/system/display_orientations.h"
#include "runner/system/extension_runtime.h"

extern bool g_AlternateSyncMethod;
// Stays false unless the [Windows] section holds an AlternateSyncMethod that parses to a non-zero
// number.
bool g_AlternateSyncMethod = false;

namespace {

// "True" and "False" as written; anything else counts by its decimal value.
bool IniTruth(const char* value)
{
    // The match is case-sensitive: "true" falls through to the decimal parse, as "1" does.
    if (std::strcmp(value, "True") == 0) return true;
    if (std::strcmp(value, "False") == 0) return false;
    return Runner_ParseDecimal(value) != 0;
}

// A missing key leaves *orientation untouched, so the caller must fill it beforehand.
void ReadIniOrientation(const IniFile& document, const char* key, bool* orientation)
{
    if (const char* value = document.ReadKey("DEFAULT", key)) *orientation = IniTruth(value);
}

void ReadWindowsSection(const IniFile* document)
{
    if (document == nullptr) return;
    // A non-zero method already set wins over the file. A value outside 0 to 2, such as 3, is
    // ignored and leaves 0.
    if (g_RunnerOptions.vertexBufferMethod == 0) {
        if (const char* value = document->ReadKey("Windows", "VertexBufferMethod")) {
            const int32_t method = Runner_ParseDecimal(value);
            if (method >= 0 && method <= 2) g_RunnerOptions.vertexBufferMethod = method;
        }
    }
    if (!g_RunnerOptions.manualVsync) {
        if (const char* value = document->ReadKey("Windows", "AlternateSyncMethod"))
            g_AlternateSyncMethod = Runner_ParseDecimal(value) != 0;
    }
    // A fixed margin is left alone; otherwise a negative one from the file is raised to 0.
    if (!g_RunnerOptions.sleepMarginFixed) {
        if (const char* value = document->ReadKey("Windows", "SleepMargin"))
            g_SleepMargin = std::max(Runner_ParseDecimal(value), 0);
    }
}

}  // namespace

void Options_ReadPreGraphicsInit(const IniFile* document)
{
    if (document == nullptr) return;
    // Every section is searched, whatever its name, so several can each name a library; the calls
    // follow the order of Sections().
    for (const auto& [name, section] : document->Sections()) {
        const auto file = section.keys.find("PreGraphicsInitFile");
        if (file == section.keys.end()) continue;
        // The argument is optional: without it the call gets an empty string, never null.
        const auto argument = section.keys.find("PreGraphicsInitArg");
        Extension_PreGraphicsInit(file->second.value.c_str(), "PreGraphicsInitialisation",
                                  argument != section.keys.end() ? argument->second.value.c_str() : "");
    }
    ReadWindowsSection(document);
}

void Options_ReadIni(const IniFile* document)
{
    // Runs before the null check because it makes its own. A caller that also calls it directly
    // makes the extension calls twice.
    Options_ReadPreGraphicsInit(document);
    if (document == nullptr) return;
    // Starting from the present orientations lets an absent key keep its setting.
    DisplayOrientations o = Display_GetOrientations();
    ReadIniOrientation(*document, "OrientLandscape", &o.landscape);
    ReadIniOrientation(*document, "OrientLandscapeFlipped", &o.landscapeFlipped);
    ReadIniOrientation(*document, "OrientPortrait", &o.portrait);
    ReadIniOrientation(*document, "OrientPortraitFlipped", &o.portraitFlipped);
    // The setter takes both unflipped values first, unlike the reading order above; four bools in
    // the wrong order would still compile.
    Display_SetOrientations(o.landscape, o.portrait, o.landscapeFlipped, o.portraitFlipped);
    if (const char* value = document->ReadKey("DEFAULT", "Debug")) {
        // Zero does not clear flags set earlier, whereas a zero Trace below does switch tracing
        // off.
        if (Runner_ParseDecimal(value) != 0) {
            DebugOverlay_SetFlags(0x40000002u);
            Physics_SetAssertHandler();
        }
    }
    if (const char* value = document->ReadKey("DEFAULT", "Trace"))
        g_VMSwitches.trace = Runner_ParseDecimal(value) != 0;
}
