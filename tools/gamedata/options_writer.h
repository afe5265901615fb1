#pragma once

namespace gamedata {

class GameDataWriter;
struct OptionsDescription;

// The options chunk (OPTN) in the description's layout.
void WriteOptions(GameDataWriter& writer, const OptionsDescription& options);

}  // namespace gamedata
