// Writes a few well-formed game-data files to start the fuzzer from.
#include <cstdio>
#include <string>

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/header_writer.h"

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    int written = 0;
    auto save = [&](const std::vector<uint8_t>& bytes) {
        const std::string path = folder + "/seed" + std::to_string(written++) + ".win";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    for (uint32_t version : {7u, 10u, 14u, 17u}) {
        gamedata::GameDescription description;
        description.header.formatVersion = version;
        description.header.name = "seed";
        description.header.displayName = "Seed";
        description.header.roomOrder = {0, 1};
        description.strings = {"alpha", "beta"};
        save(gamedata::WriteGameData(description));
    }
    gamedata::GameDataWriter writer;
    gamedata::HeaderDescription header;
    gamedata::WriteHeader(writer, header);
    gamedata::ChunkBuilder& glob = writer.AddChunk("GLOB");
    glob.U32(1);
    glob.U32(0);
    gamedata::ChunkBuilder& func = writer.AddChunk("FUNC");
    func.U32(0);
    writer.AddChunk("QWEN").U32(0);
    save(writer.Finish());
    return 0;
}
