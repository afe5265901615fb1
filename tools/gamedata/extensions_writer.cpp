/*
 * Serialises extension packages into one chunk as nested lists, in a single forward pass. Every
 * list begins with a count and zeroed offset words from Slots; as each record is reached, its word
 * is patched with the current position, just before the record's first field. WriteExtensions
 * walks the packages with their files and options, and hands each file to WriteFile, which does
 * the same for functions.
 */
#include "tools/gamedata/extensions_writer.h"

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

namespace {

// A count and that many offset words to patch; the words' positions.
std::vector<uint32_t> Slots(ChunkBuilder& chunk, size_t count)
{
    chunk.U32(static_cast<uint32_t>(count));
    std::vector<uint32_t> slots;
    for (size_t i = 0; i < count; ++i) {
        // The position is taken before the word is written, so it names the word itself, not what
        // follows.
        slots.push_back(chunk.Size());
        chunk.U32(0);
    }
    return slots;
}

void WriteFile(ChunkBuilder& chunk, const ExtensionFileDescription& file)
{
    chunk.StringRef(file.fileName);
    chunk.StringRef(file.finalName);
    chunk.StringRef(file.initName);
    chunk.I32(file.kind);
    const std::vector<uint32_t> slots = Slots(chunk, file.functions.size());
    for (size_t j = 0; j < file.functions.size(); ++j) {
        const ExtensionFunctionDescription& function = file.functions[j];
        chunk.PatchLabelRef(slots[j], chunk.Here());
        chunk.StringRef(function.name);
        chunk.I32(function.id);
        chunk.I32(function.callingKind);
        chunk.I32(function.returnType);
        chunk.StringRef(function.externalName);
        chunk.U32(static_cast<uint32_t>(function.argumentTypes.size()));
        for (int32_t type : function.argumentTypes) chunk.I32(type);
    }
}

}  // namespace

void WriteExtensions(GameDataWriter& writer, const std::vector<std::optional<ExtensionPackageDescription>>& packages)
{
    ChunkBuilder& chunk = writer.AddChunk("EXTN");
    const std::vector<uint32_t> slots = Slots(chunk, packages.size());
    for (size_t p = 0; p < packages.size(); ++p) {
        // The slot keeps the 0 that Slots wrote, so later packages keep their index.
        if (!packages[p]) continue;
        const ExtensionPackageDescription& package = *packages[p];
        chunk.PatchLabelRef(slots[p], chunk.Here());
        chunk.StringRef(package.tag);
        chunk.StringRef(package.name);
        chunk.StringRef(package.version);
        // The spare text gets no string but still takes its field, which keeps the two list
        // offsets in place.
        chunk.StringRef(std::nullopt);
        const uint32_t lists = chunk.Size();
        // Two words, for the file list at lists and the option list at lists + 4. The options'
        // position depends on how long the files turn out, so it is patched after they are
        // written.
        chunk.U32(0);
        chunk.U32(0);
        chunk.PatchLabelRef(lists, chunk.Here());
        const std::vector<uint32_t> files = Slots(chunk, package.files.size());
        for (size_t i = 0; i < package.files.size(); ++i) {
            chunk.PatchLabelRef(files[i], chunk.Here());
            WriteFile(chunk, package.files[i]);
        }
        chunk.PatchLabelRef(lists + 4, chunk.Here());
        const std::vector<uint32_t> options = Slots(chunk, package.options.size());
        for (size_t i = 0; i < package.options.size(); ++i) {
            const ExtensionOptionDescription& option = package.options[i];
            chunk.PatchLabelRef(options[i], chunk.Here());
            chunk.StringRef(option.name);
            chunk.StringRef(option.base64Value);
            chunk.I32(option.kind);
        }
    }
}

}  // namespace gamedata
