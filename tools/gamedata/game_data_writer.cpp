/*
 * Assembles a complete game-data file in memory from one description. Each section of the
 * description is handed to its own chunk writer, all sharing one GameDataWriter, and most sections
 * are skipped when empty or not given. Images, fonts, sprites and backgrounds first go through a
 * shared page set, whose indexes and entries the later record writers use. The order of the calls
 * is therefore part of the logic, from the leading chunks to the string chunk.
 */
#include "tools/gamedata/animcurves_writer.h"
#include "tools/gamedata/backgrounds_writer.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/code_writer.h"
#include "tools/gamedata/effects_writer.h"
#include "tools/gamedata/extensions_writer.h"
#include "tools/gamedata/fonts_writer.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/header_writer.h"
#include "tools/gamedata/objects_writer.h"
#include "tools/gamedata/options_writer.h"
#include "tools/gamedata/particles_writer.h"
#include "tools/gamedata/paths_writer.h"
#include "tools/gamedata/rooms_writer.h"
#include "tools/gamedata/scripts_writer.h"
#include "tools/gamedata/sequences_writer.h"
#include "tools/gamedata/shaders_writer.h"
#include "tools/gamedata/sounds_writer.h"
#include "tools/gamedata/sprites_writer.h"
#include "tools/gamedata/tags_writer.h"
#include "tools/gamedata/texture_pages_writer.h"
#include "tools/gamedata/variables_writer.h"

namespace gamedata {

// Nothing is caught here, so an exception from a writer or from baking a font ends the call
// without returning a partial file.
std::vector<uint8_t> WriteGameData(const GameDescription& description)
{
    GameDataWriter writer;
    // These come before even the header, since a chunk added ahead of them would move their bytes
    // and break the file offsets they contain.
    for (const RawChunkDescription& chunk : description.leadingChunks)
        writer.AddChunk(chunk.tag).Bytes(chunk.bytes.data(), chunk.bytes.size());
    WriteHeader(writer, description.header);
    if (description.options) WriteOptions(writer, *description.options);
    if (!description.scripts.empty()) WriteScripts(writer, description.scripts);
    if (!description.globalInits.empty()) WriteGlobalInits(writer, description.globalInits);
    if (!description.objects.empty()) WriteObjects(writer, description.objects, description.header.formatVersion);
    // Bytecode wins when both lists are filled; the code entry names are then not passed to
    // WriteCode.
    if (!description.bytecode.empty())
        WriteBytecode(writer, description.bytecode);
    else if (!description.codeEntries.empty())
        WriteCode(writer, description.codeEntries, description.header.formatVersion);
    if (!description.functions.empty() || !description.codeLocals.empty())
        WriteFunctions(writer, description.functions, description.codeLocals, description.header.formatVersion);
    if (!description.variables.empty()) {
        // Each name is paired with an empty reference list, and the whole count goes into the
        // first of the three numbers: three variables give {3, 0, 0}.
        std::vector<VariableDescription> names;
        for (const std::string& name : description.variables) names.push_back({name, {}});
        const auto count = static_cast<uint32_t>(names.size());
        WriteVariables(writer, names, description.header.formatVersion, {count, 0, 0});
    }
    // Described images go first because image i must be entry i; a font or sprite placed ahead of
    // them would take one of those entry numbers.
    TexturePageSet pages(description.texturePageSize);
    AddDescribedImages(pages, description.images);
    const std::vector<std::optional<PlacedFont>> fonts = AddFontPages(pages, description.fonts);
    const std::vector<PlacedSprite> sprites = AddSpriteFrames(pages, description.sprites);
    const std::vector<int32_t> backgrounds = AddBackgroundImages(pages, description.backgrounds);
    // Descriptions name pages by index, so they are applied once all pages have been added and
    // before the pages are written.
    ApplyPageDescriptions(pages, description);
    // Must precede the sprite, background and font writers, which are given the finished page set
    // to refer to its entries.
    pages.Write(writer);
    if (!description.sprites.empty()) WriteSprites(writer, description.sprites, sprites, pages);
    if (!description.backgrounds.empty()) WriteBackgrounds(writer, description.backgrounds, backgrounds, pages);
    // After the backgrounds: a room's stretched background takes its scales from its asset's size.
    if (!description.rooms.empty()) WriteRooms(writer, description.rooms);
    // The test is on the list, not its contents: a list of one hole still writes a FONT chunk with
    // a count of 1.
    if (!description.fonts.empty())
        WriteFonts(writer, description.fonts, fonts, pages, description.header.formatVersion);
    if (!description.shaders.empty()) WriteShaders(writer, description.shaders);
    if (!description.effects.empty()) WriteEffects(writer, description.effects);
    // Audio groups are passed on only together with sounds, so group names alone produce nothing
    // here.
    if (!description.sounds.empty()) WriteSounds(writer, description.sounds, description.audioGroups);
    if (!description.animCurves.empty()) WriteAnimCurves(writer, description.animCurves);
    if (!description.paths.empty()) WritePaths(writer, description.paths);
    if (!description.timelines.empty()) WriteTimelines(writer, description.timelines);
    if (!description.sequences.empty()) WriteSequences(writer, description.sequences);
    // Tags and languages are tested for presence, so one that is given but empty still reaches its
    // writer.
    if (description.tags) WriteTags(writer, *description.tags);
    if (description.languages) WriteLanguages(writer, *description.languages);
    if (!description.extensions.empty()) WriteExtensions(writer, description.extensions);
    if (!description.particleEmitters.empty()) WriteParticleEmitters(writer, description.particleEmitters);
    if (!description.particleSystems.empty()) WriteParticleSystems(writer, description.particleSystems);
    // Added after all the other writers have run, when every text they refer to has been named.
    writer.AddStringChunk(description.strings);
    return writer.Finish();
}

}  // namespace gamedata
