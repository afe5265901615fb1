/*
 * Runs the debug commands that scripts send by name. F_DebugEvent makes an empty result struct,
 * finds the first table row whose prefix matches the text and runs it with a Command, which
 * carries the struct and the quiet flag. Some commands add members to the struct and print to the
 * console, others set a switch or do nothing. Counts come from direct calls or from
 * g_ResourceCountHooks, where a missing hook counts as none.
 */
#include "runner/system/debug_event.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/process.h"
#include "runner/assets/sprite.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/tconsole.h"
#include "runner/core/value/value.h"
#include "runner/debug/debugger_link.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/instance/events/time_source.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/motion_builtins.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/script/argument_getters.h"
#include "runner/script/vm_switches.h"

ResourceCountHooks g_ResourceCountHooks;

namespace {

constexpr int32_t kDebugEventCommand = 1;

// What one command call works with: the result struct and whether to print.
struct Command {
    // Borrowed from the caller's result value; commands add members but do not release it.
    OVObjectBase* result;
    bool quiet;
};

void SetInteger(const Command& command, const char* name, int64_t value)
{
    // Stores the value as a 64-bit integer member, unlike SetCount, which stores a real. Byte
    // totals can exceed the 32-bit range that SetCount accepts.
    RValue member{};
    RValue_AssignInt64(&member, value);
    OVObjectBase_SetMemberValue(command.result, name, &member, 0);
}

void SetCount(const Command& command, const char* name, int32_t value)
{
    OVObjectBase_SetMemberReal(command.result, name, value, 0);
}

void DumpMemory(const Command& command)
{
    // A lambda without captures can be passed as a plain function pointer, so the command travels
    // through the context argument. The const_cast is there to fit that argument's type; the
    // callback casts back to const and does not change the command.
    MemoryManager::GetStats([](void* context, const char* key,
                               int64_t value) { SetInteger(*static_cast<const Command*>(context), key, value); },
                            const_cast<Command*>(&command), command.quiet);
}

struct PoolRow {
    const char* prefix;  // "list": members "listCount", "listMaxIndex", "listArrayAllocatedSize"
    const char* line;
    ResourceCountHooks::PoolCount count;
};

void CountPool(const Command& command, const PoolRow& row)
{
    // These values stand when the row has no count function, giving 0 live, highest index -1 and 0
    // slots.
    int32_t highest = -1;
    int32_t slots = 0;
    const int32_t live = row.count != nullptr ? row.count(&highest, &slots) : 0;
    // The prefix and the longest ending, "ArrayAllocatedSize", must fit in here, or the member
    // name is cut short.
    char name[64];
    std::snprintf(name, sizeof name, "%sCount", row.prefix);
    SetCount(command, name, live);
    std::snprintf(name, sizeof name, "%sMaxIndex", row.prefix);
    SetCount(command, name, highest);
    std::snprintf(name, sizeof name, "%sArrayAllocatedSize", row.prefix);
    SetCount(command, name, slots);
    // The row's line is used as the format, so it must take exactly three integers in this order:
    // live, highest, slots. With 3, 7 and 64 the map row prints "DS Maps: 3 (Max Index 7 Allocated
    // Size 64)".
    if (!command.quiet) g_DebugConsole->Output(row.line, live, highest, slots);
}

int32_t CountOrNone(ResourceCountHooks::Count count) { return count != nullptr ? count() : 0; }

void ResourceCounts(const Command& command)
{
    if (!command.quiet) g_DebugConsole->Output("Resource Counts\n");
    const ResourceCountHooks& hooks = g_ResourceCountHooks;
    // Built anew on each call, so hooks filled in after start-up are seen.
    const PoolRow pools[] = {
        {"list", "DS Lists: %d (Max Index %d Allocated Size %d)\n", DsList_CountUsed},
        {"map", "DS Maps: %d (Max Index %d Allocated Size %d)\n", DsMap_CountUsed},
        {"queue", "DS Queues: %d (Max Index %d Allocated Size %d)\n", DsQueue_CountUsed},
        {"grid", "DS Grids: %d (Max Index %d Allocated Size %d)\n", DsGrid_CountUsed},
        {"priority", "DS Priority: %d (Max Index %d Allocated Size %d)\n", DsPriority_CountUsed},
        {"stack", "DS Stacks: %d (Max Index %d Allocated Size %d)\n", DsStack_CountUsed},
        {"mpGrid", "MPGrids : %d (Max Index %d Allocated Size %d)\n", hooks.motionGrids},
        {"buffer", "Buffers : %d (Max Index %d Allocated Size %d)\n", Buffer_CountLive},
    };
    for (const PoolRow& row : pools) CountPool(command, row);
    // Counted once and kept: the member is set here and again in the loop over the single counts,
    // with the same number, and the console line is printed there.
    const int32_t surfaces = GR_Surface_Count();
    SetCount(command, "surfaceCount", surfaces);
    CountPool(command, {"audioEmitter", "Audio Emitters : %d (Max Index %d Allocated Size %d)\n", hooks.audioEmitters});
    CountPool(command,
              {"partSystem", "Particle Systems : %d (Max Index %d Allocated Size %d)\n", hooks.particleSystems});
    const int32_t partEmitters = CountOrNone(hooks.particleEmitters);
    SetCount(command, "partEmitterCount", partEmitters);
    CountPool(command, {"partType", "Particle Types : %d (Max Index %d Allocated Size %d)\n", hooks.particleTypes});

    // The counts are all taken while this array is filled, before the loop prints its first line.
    // Each line here takes one integer, not three as in the pool rows.
    const struct {
        const char* member;
        const char* line;
        int32_t count;
    } singles[] = {
        {"surfaceCount", "Surfaces: %d\n", surfaces},
        {"partEmitterCount", "Particle Emitters: %d\n", partEmitters},
        {"timeSourceCount", "Time Sources: %d\n", TimeSource_Count()},
        {"spriteCount", "Sprites: %d\n", Sprite_CountExisting()},
        {"pathCount", "Paths: %d\n", Path_CountExisting()},
        {"fontCount", "Fonts: %d\n", CountOrNone(hooks.fonts)},
        {"roomCount", "Rooms: %d\n", Room_CountLive()},
        {"timelineCount", "Timelines: %d\n", TimeLine_CountLive()},
    };
    for (const auto& single : singles) {
        SetCount(command, single.member, single.count);
        if (!command.quiet) g_DebugConsole->Output(single.line, single.count);
    }
    // Without a running room the struct gets no instanceCount member at all, so a script has to
    // allow for its absence.
    if (g_RunRoom == nullptr) return;
    const int32_t instances = g_RunRoom->m_Active.count;
    SetCount(command, "instanceCount", instances);
    if (!command.quiet) g_DebugConsole->Output("Instances: %d\n", instances);
}

void DumpInstances()
{
    if (g_RunRoom == nullptr) return;
    // This is the position in the room's active list, not an instance id; it changes as instances
    // come and go.
    int32_t number = 0;
    for (const CInstance* instance = g_RunRoom->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
        const CObjectDef* object = instance->m_pObject;
        // Both the object and its name may be null, and a null must not reach the "%s".
        if (object != nullptr && object->m_pName != nullptr)
            g_DebugConsole->Output("Instance %d of type %s\n", number, object->m_pName);
        else
            g_DebugConsole->Output("Instance %d of unknown type \n", number);
        ++number;
    }
}

// Asked for to try the crash path: stops the game with a runtime error, which
// game code may catch, rather than bringing the process down.
void CrashNow() { Error_Show("debug_event(\"CrashNow\") - the game asked to stop here"); }

struct CommandWord {
    const char* word;
    // Must not exceed the word's length plus one. Text after the prefix is ignored, so "CrashNow
    // please" still matches.
    size_t prefix;  // only this many characters of the word are compared
    void (*run)(const Command& command);
};

// DumpMemory compares six characters, so "DumpMe" is enough but "DumpM" is not. The case must
// match. An On and Off pair needs a prefix that reaches past the shared "O": "VMTraceOn" and
// "VMTraceOff" part at the ninth character. No prefix here begins another, so the order of rows
// does not matter; a new row should keep it so, as the first match wins.
const CommandWord kCommands[] = {
    {"DumpMemory", 6, DumpMemory},
    {"CrashNow", 8, [](const Command&) { CrashNow(); }},
    {"gg_callback", 11, [](const Command&) {}},
    {"glDebug", 7, [](const Command&) {}},
    {"VMTraceOn", 9, [](const Command&) { g_VMSwitches.trace = true; }},
    {"VMTraceOff", 10, [](const Command&) { g_VMSwitches.trace = false; }},
    {"VMBadRefsIgnore", 15, [](const Command&) { g_VMSwitches.ignoreBadRefs = true; }},
    {"VMBadRefsCrash", 14, [](const Command&) { g_VMSwitches.ignoreBadRefs = false; }},
    {"MultithreadGCOn", 15, [](const Command&) { g_GCMultithreadedRequested = true; }},
    {"MultithreadGCOff", 15, [](const Command&) { g_GCMultithreadedRequested = false; }},
    {"OutputDebugOn", 13, [](const Command&) { Console_SetSystemDebugOutput(true); }},
    {"OutputDebugOff", 14, [](const Command&) { Console_SetSystemDebugOutput(false); }},
    {"BreakOnError", 12, [](const Command&) { ErrorSettings_SetBreakOnError(true); }},
    {"ResourceCounts", 14, ResourceCounts},
    {"DumpInstances", 10, [](const Command&) { DumpInstances(); }},
    {"GetUsedMem", 10, [](const Command& command) { SetInteger(command, "usedMem", Process_PrivateBytes()); }},
};

}  // namespace

void F_DebugEvent(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t argc, RValue* args)
{
    // The old value is let go before the new struct overwrites it. The struct is made before the
    // argument check, so a call without arguments still returns one, with no members added.
    RValue_Release(&result);
    RValue_SetNewStruct(&result);
    Struct_InitObject(&result);
    if (argc < 1) return;
    const char* text = Arg_GetString(args, 0);
    // Stays in force until the function returns, so it covers the members a command adds.
    GCContextScope filling(result.obj);
    // Quiet needs exactly two arguments; with one, or with more than two, the commands print.
    const Command command{result.obj, argc == 2 && Arg_GetBool(args, 1)};
    for (const CommandWord& entry : kCommands) {
        if (std::strncmp(text, entry.word, entry.prefix) != 0) continue;
        entry.run(command);
        break;
    }
    // Stands outside the loop, so the text is passed on even when no row matched it.
    if (g_GameHeader.debugByte == 0) Debug_AddEvent(text, kDebugEventCommand);
}
