// Writes seeds for art_blocks_fuzzer: vector blocks of both header forms with
// solid and gradient fills and a mask, and the hand-made skeleton of the
// runtime's tests with its atlas.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/gamedata/game_description.h"
#include "tools/gamedata/skeleton_fixture.h"
#include "tools/gamedata/vector_block_writer.h"

using namespace gamedata;

namespace {

// Only the version differs between the seeds made from this art, so all of them carry the same
// mesh, fills and mask.
VectorArtDescription Art(uint32_t version)
{
    VectorMeshDescription mesh;
    mesh.fillStyle = 0;
    mesh.lineStyle = 0;
    // Two numbers make a vertex, so these eight are the corners of a 200 by 200 square. The
    // triangles 0 1 2 and 0 2 3 share the diagonal from corner 0 to corner 2; an index must stay
    // below 4.
    mesh.fillVertices = {0, 0, 200, 0, 200, 200, 0, 200};
    mesh.fillTriangles = {0, 1, 2, 0, 2, 3};
    mesh.fillFringeEdges = {0, 1, 1, 2};
    mesh.fillFringeOffsets = {-1, -1, 1, -1};
    mesh.lineVertices = {0, 0, 10, 0, 10, 10};
    mesh.lineTriangles = {0, 1, 2};
    VectorSubshapeDescription sub;
    VectorFillDescription solid;
    solid.colour = 0xFF00FF00u;
    VectorFillDescription ramp;
    ramp.type = 2;
    ramp.stops = {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}};
    sub.fills = {solid, ramp};
    sub.lineColours = {0xFF000000u};
    sub.meshes = {mesh};
    VectorItemDescription item;
    item.subshapes = {sub};
    VectorArtDescription art;
    art.version = version;
    art.items = {item};
    art.bounds[1] = art.bounds[3] = 10;
    VectorObjectDescription placed;
    art.frames = {{{placed}}, {{placed, placed}}};
    art.maskWidth = art.maskHeight = 4;
    art.masks = {{0x83, 0x03, 0x87}};
    return art;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    int written = 0;
    // The number moves on as the path is built, so the three versions become art0 to art2 and the
    // skeleton art3.
    auto save = [&](const std::vector<uint8_t>& bytes) {
        const std::string path = folder + "/art" + std::to_string(written++) + ".bin";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    for (uint32_t version : {4u, 6u, 8u}) {
        std::vector<uint8_t> bytes = WriteVectorBlock(Art(version));
        bytes.insert(bytes.begin(), 0);
        save(bytes);
    }
    const std::string json = skeleton_fixture::kJson, atlas = skeleton_fixture::kAtlas;
    // The skeleton seed starts with 1 where the vector seeds start with 0. Bytes 2 to 5 hold the
    // JSON's length in the host's byte order, so the JSON starts at byte 6; the atlas has no
    // length and runs to the end.
    std::vector<uint8_t> bytes = {1, 0};
    const auto jsonLength = static_cast<uint32_t>(json.size());
    bytes.resize(6);
    std::memcpy(bytes.data() + 2, &jsonLength, 4);
    bytes.insert(bytes.end(), json.begin(), json.end());
    bytes.insert(bytes.end(), atlas.begin(), atlas.end());
    save(bytes);
    return 0;
}
