// A game for the targets whose readers game code calls: made with the
// game-data writer, its events' code is the target's own routines (each a
// code entry of its name), and it runs as the program runs a game
// (tools/fuzz/runner_cycle.h), so that what a built-in accepted is used by
// the frames that follow it and freed by the shut-down.
//
//     fuzz_support::GameCode code;
//     code.AddEvent(object, EVENT_STEP, 0, "qwl_Object_obj_fuzz_Step_0", Step);
//     code.RunFrames(game, 3);
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_exception.h"
#include "runner/script/link_record.h"
#include "tools/fuzz/runner_cycle.h"
#include "tools/gamedata/game_description.h"

namespace fuzz_support {

using EventRoutine = void (*)(CInstance* self, CInstance* other);
using ScriptRoutine = RValue* (*)(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);

// The compiled code of the game: event rows in code-entry order and the
// built-ins it calls, both with ids written at load.
class GameCode {
public:
    // The built-ins the code calls and the variables it names (built-in
    // ones such as async_load among them); the rows stay where they are, as
    // a compiled game's do.
    explicit GameCode(std::vector<OVCVarRow*> builtins, std::vector<OVCVarRow*> variables = {})
        : m_builtins(std::move(builtins)), m_variables(std::move(variables))
    {
        m_builtins.push_back(nullptr);
        m_variables.push_back(nullptr);
    }

    // An event of the object whose action is the routine.
    void AddEvent(gamedata::GameDescription& game, gamedata::ObjectDescription& object, int32_t type,
                  int32_t subtype, const char* name, EventRoutine routine)
    {
        object.events.push_back({type, subtype, static_cast<int32_t>(game.codeEntries.size())});
        game.codeEntries.emplace_back(name);
        m_rows.push_back({name, reinterpret_cast<void*>(routine), &m_eventId});
    }

    // A code entry no event names, such as a timeline moment runs by its
    // index (the next code index).
    void AddCode(gamedata::GameDescription& game, const char* name, EventRoutine routine)
    {
        game.codeEntries.emplace_back(name);
        m_rows.push_back({name, reinterpret_cast<void*>(routine), &m_eventId});
    }

    // A script of the game (a script-table entry of the name, its code the
    // routine), as an extension's initialisation names one.
    void AddScript(gamedata::GameDescription& game, const char* name, ScriptRoutine routine)
    {
        const std::string& entry = m_scriptNames.emplace_back(std::string("qwl_Script_") + name);
        OVCVarRow& id = m_scriptIds.emplace_back(OVCVarRow{entry.c_str(), -1});
        game.scripts.push_back(gamedata::ScriptDescription{entry, static_cast<uint32_t>(game.codeEntries.size())});
        game.codeEntries.push_back(entry);
        m_rows.push_back({entry.c_str(), reinterpret_cast<void*>(routine), &id});
    }

    // Runs the written game for `frames` frames; `afterFrames`, when set,
    // runs once the frames are done, before the shut-down.
    bool RunFrames(const std::vector<uint8_t>& written, uint64_t frames, void (*afterFrames)() = nullptr)
    {
        s_current = this;
        g_RunnerDrive.afterMainLoop = afterFrames;
        const bool ended = RunCycle({written.data(), static_cast<uint32_t>(written.size()), Link}, frames);
        s_current = nullptr;
        return ended;
    }

    // Starts the written game once for the process (StartGameOnce); the
    // code must outlive it.
    void StartOnce(const std::vector<uint8_t>& written)
    {
        s_current = this;
        StartGameOnce({written.data(), static_cast<uint32_t>(written.size()), Link}, "corvellan");
    }

private:
    static void Link(OVCLinkRecord* record)
    {
        GameCode* code = s_current;
        record->scriptCount = static_cast<int32_t>(code->m_rows.size());
        record->scripts = code->m_rows.data();
        record->varNames = code->m_variables.data();
        record->builtinRefs = code->m_builtins.data();
    }

    static inline GameCode* s_current = nullptr;
    OVCVarRow m_eventId{"", -1};
    std::vector<OVCScriptRow> m_rows;
    // Where the script rows' names and id rows stay while rows are added.
    std::deque<std::string> m_scriptNames;
    std::deque<OVCVarRow> m_scriptIds;
    std::vector<OVCVarRow*> m_builtins;
    std::vector<OVCVarRow*> m_variables;
};

// Game code's try and catch around what it asks of a built-in: a runtime
// error the input leads to is the game's to catch, as a game's own code
// would, and the frame goes on.
template <typename Body>
void CatchScriptErrors(Body&& body)
{
    try {
        body();
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
    }
}

}  // namespace fuzz_support
