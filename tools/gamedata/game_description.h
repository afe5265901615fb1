// What a game-data file holds, as the writer takes it: built in code by tests,
// or read from a JSON description by mkgamedata.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamedata {

struct HeaderDescription {
    uint32_t formatVersion = 17;
    bool debug = false;  // built for debugging: the header's debug byte is 0
    std::optional<std::string> name;
    std::optional<std::string> configName;
    std::optional<std::string> gameName;
    std::optional<std::string> displayName;
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    int32_t windowWidth = 800;
    int32_t windowHeight = 480;
    uint32_t windowFlags = 0x2;
    uint64_t featureMask = 0;
    std::vector<int32_t> roomOrder;
    float gameSpeed = 60.0f;
};

struct GameDescription {
    HeaderDescription header;
    std::vector<std::string> strings;  // the string table's first entries, in order
};

// The file's bytes. Throws std::invalid_argument for a description that cannot be written.
std::vector<uint8_t> WriteGameData(const GameDescription& description);

// Reads a JSON description; false with a message for anything it cannot use.
bool ParseGameDescription(const std::string& json, GameDescription* description, std::string* error);

}  // namespace gamedata
