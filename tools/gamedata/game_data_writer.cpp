#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/header_writer.h"

namespace gamedata {

std::vector<uint8_t> WriteGameData(const GameDescription& description)
{
    GameDataWriter writer;
    WriteHeader(writer, description.header);
    writer.AddStringChunk(description.strings);
    return writer.Finish();
}

}  // namespace gamedata
