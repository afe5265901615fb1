// A program on the live grid in the words that must survive a save and a
// load: every block (name, opcode, cell, value, occupancy, its ModR/M
// fields and whether the ModR/M block points at the cell before it), every
// label, and the code pane's label count.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/game/editor/editor_fixture.h"

namespace program_dump {

using editor_fixture::Cell;
using editor_fixture::Pane;
using editor_fixture::Read;
using qwl::Value;

inline std::vector<Value> Labels()
{
    std::vector<Value> labels;
    Value target = qwl::Target(static_cast<double>(game::OBJ_LABEL));
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *target.get());
    if (with.Runs()) do {
            labels.push_back(qwl::Target(self));
        } while (with.Next());
    return labels;
}

inline std::string Dump()
{
    namespace ed = game::editor;
    std::string text;
    for (int32_t cell = 0; cell < ed::kMemoryCells; ++cell) {
        const Value block = Cell(cell);
        if (ed::IsEmpty(block)) continue;
        text += std::to_string(cell) + ":" + Read(block, game::row_instruction_name) + "," +
                Read(block, game::row_opcode) + "," + Read(block, game::row_ram_position) + "," +
                Read(block, game::row_value) + "," + Read(block, game::row_occupancy) + "," +
                (ed::Truth(qwl::Get(block, game::row_creates_modrm)) ? "c" : "-") +
                (ed::Truth(qwl::Get(block, game::row_is_modrm)) ? "m" : "-");
        if (ed::Truth(qwl::Get(block, game::row_is_modrm))) {
            const Value opcode = qwl::Get(block, game::row_block_modifying);
            text += "," + Read(block, game::row_mode) + Read(block, game::row_modrm_source) +
                    Read(block, game::row_modrm_dest) + (RValue_Equals(opcode.get(), Cell(cell - 1).get()) ? "<" : "?");
        }
        text += " ";
    }
    std::set<std::string> labels;
    for (const Value& label : Labels()) {
        char location[32];
        std::snprintf(location, sizeof location, "%g", RValue_AsReal(qwl::Get(label, game::row_location).get()));
        labels.insert("L:" + Read(label, game::row_text) + "@" + location + " ");
    }
    for (const std::string& label : labels) text += label;
    return text + "labelnum " + Read(Pane(), game::row_labelnum);
}

}  // namespace program_dump
