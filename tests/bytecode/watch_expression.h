// Compiled watch expressions for the tests, in the debugger's byte form:
// assembled code with its fix-ups and string table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/vmasm/vm_assembler.h"

namespace watch_test {

// Holds a watch expression as 32-bit code words with fix-up lists and strings, and writes it out
// as one byte stream. Of fills the code, the strings and, if asked, one return offset from
// assembler text; it leaves variables and functions empty for the caller to add before calling
// Bytes. Bytes puts a count or length ahead of each variable part, so the stream can be read front
// to back.
struct WatchExpression {
    std::vector<uint32_t> code;
    std::vector<std::pair<std::string, std::vector<std::pair<uint32_t, uint32_t>>>> variables;  // name, {scope, offset}
    std::vector<std::pair<std::string, std::vector<uint32_t>>> functions;
    std::vector<std::string> strings;
    std::vector<uint32_t> returns;

    // The code assembled, then one spare word a return fix-up at the end turns into the return.
    static WatchExpression Of(const std::string& text, bool returnAtEnd = true)
    {
        WatchExpression e;
        AssembledUnit unit;
        std::string error;
        // ADD_FAILURE records the failure without leaving the function, so the caller still gets
        // an expression made of whatever the unit holds.
        if (!VM_Assemble(text, &unit, &error)) ADD_FAILURE() << error;
        e.code = unit.words;
        e.strings = unit.strings;
        if (returnAtEnd) {
            e.code.push_back(0);
            // The offset is taken after the push, so it is the byte position just past the spare
            // word: three assembled words become four and give 16.
            e.returns.push_back(static_cast<uint32_t>(e.code.size() * 4));
        }
        return e;
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        auto u32 = [&](uint32_t v) {
            // Lowest byte first, whatever the byte order of the host.
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        auto text = [&](const std::string& s) {
            // The length counts the closing zero: "watch" is written as 6, five characters and a
            // 0.
            u32(static_cast<uint32_t>(s.size() + 1));
            out.insert(out.end(), s.begin(), s.end());
            out.push_back(0);
        };
        text("watch");
        u32(static_cast<uint32_t>(code.size() * 4));
        for (uint32_t word : code) u32(word);
        u32(static_cast<uint32_t>(variables.size()));
        for (const auto& [name, uses] : variables) {
            text(name);
            u32(static_cast<uint32_t>(uses.size()));
            for (const auto& [scope, offset] : uses) {
                u32(scope);
                u32(offset);
            }
        }
        u32(static_cast<uint32_t>(functions.size()));
        for (const auto& [name, offsets] : functions) {
            text(name);
            u32(static_cast<uint32_t>(offsets.size()));
            for (uint32_t offset : offsets) u32(offset);
        }
        u32(static_cast<uint32_t>(strings.size()));
        for (const std::string& s : strings) text(s);
        u32(static_cast<uint32_t>(returns.size()));
        for (uint32_t offset : returns) u32(offset);
        return out;
    }
};

}  // namespace watch_test
