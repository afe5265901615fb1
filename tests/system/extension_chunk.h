// EXTN chunks built word by word for the extension tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/chunk_file.h"

namespace extension_chunk {

// Turns plain structs into an EXTN chunk held in memory, so a test can state only the fields it
// cares about. Build works from the inside out: function records first, then the file records that
// hold their offsets, then the options, the two lists and last the package record. That record's
// offset goes into the slot reserved for it at the start.
struct Function {
    std::string name;
    std::string external;
    int32_t id = 0;
    std::vector<int32_t> types;
    int32_t returnType = 2;
    int32_t callingKind = 12;
};
struct File {
    std::string name;
    std::string init;
    std::string final;
    std::vector<Function> functions;
};
struct Option {
    std::string name;
    std::string base64;
    int32_t kind = 0;
};
struct Package {
    std::optional<std::string> tag;  // nullopt: offset 0
    std::string name;
    std::string version = "1.0.0";
    std::vector<File> files;
    std::vector<Option> options;
};

// Offset 0 stands for no text, so an empty string writes nothing and yields 0.
inline uint32_t Text(ChunkFile& out, const std::string& text) { return text.empty() ? 0 : out.Text(text); }

// Texts and lists first, then the records that point at them; a null
// package leaves its slot 0.
inline ChunkFile Build(const std::vector<std::optional<Package>>& packages)
{
    ChunkFile out;
    const std::vector<uint32_t> slots = out.Slots(static_cast<uint32_t>(packages.size()));
    for (size_t p = 0; p < packages.size(); ++p) {
        if (!packages[p]) continue;
        const Package& package = *packages[p];
        std::vector<uint32_t> files;
        for (const File& file : package.files) {
            std::vector<uint32_t> functions;
            for (const Function& function : file.functions) {
                // Both texts must be written before the record starts, because its words have to
                // lie side by side. The argument count ends up as word 5, at byte 20, with the
                // types right behind it.
                const uint32_t name = Text(out, function.name), external = Text(out, function.external);
                functions.push_back(out.Word(name));
                out.Word(static_cast<uint32_t>(function.id));
                out.Word(static_cast<uint32_t>(function.callingKind));
                out.Word(static_cast<uint32_t>(function.returnType));
                out.Word(external);
                out.Word(static_cast<uint32_t>(function.types.size()));
                for (int32_t type : function.types) out.Word(static_cast<uint32_t>(type));
            }
            const uint32_t name = Text(out, file.name), final = Text(out, file.final), init = Text(out, file.init);
            files.push_back(out.Word(name));
            out.Word(final);
            out.Word(init);
            out.Word(0);
            out.Word(static_cast<uint32_t>(functions.size()));
            for (uint32_t at : functions) out.Word(at);
        }
        std::vector<uint32_t> options;
        for (const Option& option : package.options) {
            // The value skips the Text helper above, so an empty one still gets a text of its own
            // instead of offset 0.
            const uint32_t name = Text(out, option.name), value = out.Text(option.base64);
            options.push_back(out.Word(name));
            out.Word(value);
            out.Word(static_cast<uint32_t>(option.kind));
        }
        const uint32_t fileList = out.Word(static_cast<uint32_t>(files.size()));
        for (uint32_t at : files) out.Word(at);
        const uint32_t optionList = out.Word(static_cast<uint32_t>(options.size()));
        for (uint32_t at : options) out.Word(at);
        // Only nullopt gives offset 0 here; an empty tag is still written as a text.
        const uint32_t tag = package.tag ? out.Text(*package.tag) : 0;
        const uint32_t name = Text(out, package.name), version = Text(out, package.version);
        // Word runs before Patch, so the record's first word is in place when its offset goes into
        // the slot. The file list is word 4 and the option list word 5.
        out.Patch(slots[p], out.Word(tag));
        out.Word(name);
        out.Word(version);
        out.Word(0);
        out.Word(fileList);
        out.Word(optionList);
    }
    return out;
}

}  // namespace extension_chunk
