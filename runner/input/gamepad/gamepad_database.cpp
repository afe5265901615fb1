/*
 * Keeps the known mappings in one linked list and finds the one that fits a pad's GUID. Text from
 * the platform, a file, the environment or a script is parsed into mappings, and each is pushed at
 * the head, so searches meet later ones first. The public calls that read or add mappings build
 * the list before going on. The list owns its mappings, and devices only point at them, which is
 * why a reset detaches the devices before it deletes anything.
 */
#include "runner/input/gamepad/gamepad_database.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "platform/gamepad/pad_system.h"
#include "runner/core/console.h"
#include "runner/core/environment.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/input/gamepad/gamepad_device.h"
#include "runner/input/gamepad/gamepad_mapping.h"
#include "runner/input/gamepad/gamepad_slots.h"
#include "runner/storage/load_save.h"

namespace {

GamepadMapping* s_newestMapping = nullptr;
bool s_databaseBuilt = false;

void PushMapping(GamepadMapping* mapping)
{
    // Marks the mapping as owned by the list. GamepadDevice::ClearMapping tests this flag and
    // deletes only mappings without it.
    mapping->inDatabase = true;
    mapping->next = s_newestMapping;
    s_newestMapping = mapping;
}

int32_t ParseMappingLines(const char* text, size_t length)
{
    int32_t added = 0;
    size_t start = 0;
    std::string line;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
        // Empty lines are passed over, and '#' marks a comment only as the first character of a
        // line.
        if (end > start && text[start] != '#') {
            line.assign(text + start, end - start);
            if (GamepadMapping* mapping = Gamepad_ParseMappingString(line.c_str()); mapping != nullptr) {
                PushMapping(mapping);
                ++added;
            } else {
                // A line that does not parse is reported and skipped; the lines after it are still
                // read.
                g_OutputConsole->Output("Unable to parse mapping string - %s\n", line.c_str());
            }
        }
        // Steps over a whole run of line ends, so CR LF counts as one break.
        start = end;
        while (start < length && (text[start] == '\r' || text[start] == '\n')) ++start;
    }
    return added;
}

void EnsureDatabaseBuilt()
{
    if (s_databaseBuilt) return;
    // Set before any loading, because the two calls below enter this function again; with the flag
    // still false they would recurse without end.
    s_databaseBuilt = true;
    if (PadSystem_Start()) {
        std::string row;
        for (int32_t i = 0; PadSystem_MappingAt(i, &row); ++i) ParseMappingLines(row.data(), row.size());
    }
    // The rows are pushed after the platform's own and so are found before them. A missing file
    // adds nothing.
    Gamepad_LoadMappingFile("gamecontrollerdb.txt");
    if (char* config = Support_GetEnvUTF8("SDL_GAMECONTROLLERCONFIG"); config != nullptr) {
        Gamepad_AddMappingString(config);
        MM_Free(config);
    }
}

// Text digits [from, to) read as '0' on the device side; `both` does the
// same on the row's side.
struct IgnoredDigits {
    int32_t from, to;
    bool both;
};

bool SameMappingGUID(const char* device, const std::string& row, const IgnoredDigits* ignored, int32_t ignoredCount)
{
    // Keeps the loop below within the row, which comes from text and may have any length.
    if (row.size() != 32) return false;
    for (int32_t i = 0; i < 32; ++i) {
        char d = device[i];
        char r = row[static_cast<size_t>(i)];
        for (int32_t k = 0; k < ignoredCount; ++k) {
            if (i < ignored[k].from || i >= ignored[k].to) continue;
            // With `both` false the row must really hold zeros in this range; with `both` true its
            // digits there do not matter.
            d = '0';
            if (ignored[k].both) r = '0';
        }
        // The device text is written in lower case, so only the row's digits need folding.
        if (r >= 'A' && r <= 'F') r = static_cast<char>(r - 'A' + 'a');
        if (d != r) return false;
    }
    return true;
}

const GamepadMapping* FindMappingIgnoring(const char* text, const IgnoredDigits* ignored, int32_t ignoredCount)
{
    for (const GamepadMapping* m = GamepadDatabase_Newest(); m != nullptr; m = m->next)
        if (m->platform == kGamepadRunningPlatform && SameMappingGUID(text, m->guid, ignored, ignoredCount)) return m;
    return nullptr;
}

}  // namespace

const GamepadMapping* GamepadDatabase_Newest()
{
    EnsureDatabaseBuilt();
    return s_newestMapping;
}

int32_t Gamepad_ParseMappingText(const char* text, int32_t length)
{
    EnsureDatabaseBuilt();
    if (text == nullptr || length <= 0) return 0;
    return ParseMappingLines(text, static_cast<size_t>(length));
}

int32_t Gamepad_LoadMappingFile(const char* name)
{
    EnsureDatabaseBuilt();
    int32_t size = 0;
    uint8_t* data = nullptr;
    // The save area wins by having the file. If loading it then fails, the bundle is not tried and
    // the result is 0.
    if (LoadSave_SaveFileExists(name))
        data = LoadSave_LoadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        data = LoadSave_LoadBundleFile(name, &size);
    if (data == nullptr) return 0;
    const int32_t added = ParseMappingLines(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    MM_Free(data);
    return added;
}

bool Gamepad_AddMappingString(const char* text)
{
    EnsureDatabaseBuilt();
    // The text is taken whole as a single mapping, without the line splitting and comment handling
    // of ParseMappingLines.
    GamepadMapping* mapping = text != nullptr ? Gamepad_ParseMappingString(text) : nullptr;
    if (mapping == nullptr) {
        g_OutputConsole->Output("Unable to parse mapping string - %s\n", text != nullptr ? text : "");
        return false;
    }
    PushMapping(mapping);
    return true;
}

void Gamepad_GUIDText(const uint8_t guid[16], char text[33])
{
    // Two digits a byte: byte 2 lands at digits 4-5, byte 12 at 24-25. Each write ends with a zero
    // that the next one overwrites, and the last falls at index 32, hence the 33 characters.
    for (int32_t i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", guid[i]);
}

const GamepadMapping* Gamepad_FindMapping(const uint8_t guid[16])
{
    char text[33];
    Gamepad_GUIDText(guid, text);
    // Each pass walks the whole list, so an older exact match beats a newer row that fits only
    // with digits ignored.
    if (const GamepadMapping* exact = FindMappingIgnoring(text, nullptr, 0); exact != nullptr) return exact;
    const IgnoredDigits withoutCheck[] = {{4, 8, false}};
    if (const GamepadMapping* found = FindMappingIgnoring(text, withoutCheck, 1); found != nullptr) return found;
    // Digits 24-27 are bytes 12-13. They are ignored on both sides, so a row written for one
    // version also serves a pad reporting another.
    const IgnoredDigits withoutVersion[] = {{4, 8, false}, {24, 28, true}};
    return FindMappingIgnoring(text, withoutVersion, 2);
}

void GamepadDatabase_Reset()
{
    // Must come before the deletion: ForgetDatabaseMapping reads a flag inside the mapping.
    // Devices are reached through the slot table, so they have to be in it at this point.
    for (int32_t slot = 0; slot < Gamepad_GetCount(); ++slot)
        if (GamepadDevice* device = Gamepad_GetDevice(slot); device != nullptr) device->ForgetDatabaseMapping();
    while (s_newestMapping != nullptr) {
        GamepadMapping* next = s_newestMapping->next;
        delete s_newestMapping;
        s_newestMapping = next;
    }
    // Lets the next use load the sources again; mappings added by scripts are gone by then.
    s_databaseBuilt = false;
}
