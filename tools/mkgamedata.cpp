// mkgamedata DESCRIPTION.json -o FILE: writes a game-data file from a description.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tools/gamedata/game_description.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: mkgamedata DESCRIPTION.json -o FILE\n");
    // Exit code 2 marks a wrong command line; failures to read, parse, build or write the data
    // return 1.
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* input = nullptr;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        // A lone -o at the end has no value to take, so it falls through to the usage message, as
        // do an unknown option and a second input file. If -o is given twice, the later path wins.
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (input == nullptr && argv[i][0] != '-')
            input = argv[i];
        else
            return Usage();
    }
    if (input == nullptr || output == nullptr) return Usage();

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mkgamedata: cannot read %s\n", input);
        return 1;
    }
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    gamedata::GameDescription description;
    std::string error;
    if (!gamedata::ParseGameDescription(json, &description, &error)) {
        std::fprintf(stderr, "mkgamedata: %s: %s\n", input, error.c_str());
        return 1;
    }
    // The whole file is built in memory before the output is opened. Opening truncates, so a
    // description that fails to parse or to build leaves an existing output as it was.
    std::vector<uint8_t> bytes;
    try {
        bytes = gamedata::WriteGameData(description);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "mkgamedata: %s: %s\n", input, failure.what());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mkgamedata: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
