// Writes a few well-formed game-data files to start the fuzzer from: bare
// headers of several formats, the lists of code indexes, and one game that
// has every kind of value the loader checks (rooms in the room order with
// creation codes, placed instances, objects with events, texture pages in a
// group, sprites, backgrounds, options and shaders) in both layouts.
#include <cstdio>
#include <string>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/header_writer.h"

namespace {

// Makes one solid colour apart from the first pixel, which is set to a different value so that the
// image is not uniform. That write needs at least one pixel, so width and height must both be
// positive.
std::vector<uint32_t> Pixels(int32_t width, int32_t height, uint32_t colour)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), colour);
    pixels[0] = 0xFF123456u;
    return pixels;
}

// Builds the same game for whichever format version is asked for. Its parts refer to each other by
// position in these lists, so adding or reordering an entry means checking the numbers that point
// at it.
gamedata::GameDescription FullGame(uint32_t version)
{
    gamedata::GameDescription game;
    game.header.formatVersion = version;
    game.header.name = "seed";
    game.header.displayName = "Seed";
    game.header.windowWidth = 320;
    game.header.windowHeight = 240;
    game.strings = {"alpha"};
    // Two entries, so the code indexes used further down are 0 for the script and 1 for the
    // creation codes.
    game.codeEntries = {"qwl_Script_seed", "qwl_Object_thing_Create_0"};
    game.functions = {"abs", "show_debug_message"};
    game.scripts = {gamedata::ScriptDescription{"seed", 0}};
    game.globalInits = {0};
    game.options = gamedata::OptionsDescription{};

    gamedata::ObjectDescription object;
    object.name = "obj_thing";
    object.sprite = 0;
    object.events = {{0, 0, 1}, {3, 0, -1}};
    gamedata::ObjectDescription child;
    child.name = "obj_child";
    child.parent = 0;
    // The empty slot leaves a gap in the object numbers: the child sits at index 2, and its parent
    // number 0 is obj_thing.
    game.objects = {object, std::nullopt, child};

    gamedata::RoomDescription room;
    room.name = "rm_seed";
    room.caption = "Seed room";
    room.creationCode = 1;
    room.recordVersion = 2;
    room.views = {gamedata::RoomViewDescription{}};
    gamedata::RoomInstanceDescription placed;
    placed.x = 10;
    placed.id = 100001;
    placed.creationCode = 1;
    // The layer below lists this instance by the same id, 100001, so the two have to change
    // together.
    room.instances = {placed};
    gamedata::RoomLayerDescription layer;
    layer.name = "Instances";
    layer.instanceIds = {100001};
    room.layers = {layer};
    // The second room starts as a full copy of the first, again with an empty slot between them.
    // Its name, its instance id and the id in its layer are then replaced, so that the two rooms
    // do not share an instance id.
    game.rooms = {room, std::nullopt, room};
    game.rooms[2]->name = "rm_other";
    game.rooms[2]->instances[0].id = 100002;
    game.rooms[2]->layers[0].instanceIds = {100002};
    // Holds room indexes, not positions among the filled slots: rm_other at 2 comes first, then
    // rm_seed at 0, and the empty slot 1 is left out.
    game.header.roomOrder = {2, 0};

    gamedata::TextureImageDescription image;
    image.name = "fallbacktexture";
    image.width = image.height = 4;
    image.pixels = Pixels(4, 4, 0xFF00FF00u);
    image.embedded = true;
    game.images = {image};
    game.texturePageSize = 16;
    game.textureGroups = {{"Default", "", "", false, {0}}};

    gamedata::SpriteDescription sprite;
    sprite.name = "spr_seed";
    // The pixel counts have to match the sprite size set on the next line, 3 by 3. The second
    // frame has a lower alpha than the first, 0x80 against 0xFF.
    sprite.frames = {{"", Pixels(3, 3, 0xFFFF0000u)}, {"", Pixels(3, 3, 0x80FF0000u)}};
    sprite.width = sprite.height = 3;
    game.sprites = {sprite};

    gamedata::BackgroundDescription background;
    background.name = "bg_seed";
    background.width = background.height = 4;
    background.pixels = Pixels(4, 4, 0xFF0000FFu);
    // A 4x4 picture cut into 2x2 tiles gives 2 columns and 2 rows, hence the tile count of 4.
    background.tileWidth = background.tileHeight = 2;
    background.tileColumns = 2;
    background.tileCount = 4;
    game.backgrounds = {background};

    gamedata::ShaderDescription shader;
    shader.name = "sh_seed";
    shader.vertex = "void main() { gl_Position = vec4(0.0); }";
    shader.pixel = "void main() { }";
    shader.attributes = {"in_Position"};
    game.shaders = {shader};
    return game;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    int written = 0;
    // The number goes up before the file is opened, so a file that cannot be opened leaves a gap
    // in the names instead of shifting the later ones. The folder is not created here and has to
    // exist already.
    auto save = [&](const std::vector<uint8_t>& bytes) {
        const std::string path = folder + "/seed" + std::to_string(written++) + ".win";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    // These become seed0 to seed3, one small game for each format version.
    for (uint32_t version : {7u, 10u, 14u, 17u}) {
        gamedata::GameDescription description;
        description.header.formatVersion = version;
        description.header.name = "seed";
        description.header.displayName = "Seed";
        description.strings = {"alpha", "beta"};
        save(gamedata::WriteGameData(description));
    }
    // This file is put together chunk by chunk instead of from a description, so it holds just the
    // header and the three small chunks added here. GLOB has a count of one followed by the index
    // 0; the other two hold only zeros.
    gamedata::GameDataWriter writer;
    gamedata::HeaderDescription header;
    gamedata::WriteHeader(writer, header);
    gamedata::ChunkBuilder& glob = writer.AddChunk("GLOB");
    glob.U32(1);
    glob.U32(0);
    gamedata::ChunkBuilder& func = writer.AddChunk("FUNC");
    func.U32(0);
    func.U32(0);  // no code-locals records
    writer.AddChunk("QWEN").U32(0);
    save(writer.Finish());
    // Written last, as seed5 and seed6, after the four small games and the hand-built file.
    for (uint32_t version : {14u, 17u}) save(gamedata::WriteGameData(FullGame(version)));
    return 0;
}
