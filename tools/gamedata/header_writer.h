/*
 * Declares the call that appends the header chunk to a writer.
 */
#pragma once

namespace gamedata {

class GameDataWriter;
struct HeaderDescription;

void WriteHeader(GameDataWriter& writer, const HeaderDescription& header);

}  // namespace gamedata
