// A hand-made two-bone skeleton and its atlas, shared by the runtime's tests
// and the fuzz seeds. The root stands at (10, 20); "arm" is 5 along it,
// turned 90 degrees, and holds the 4 x 2 region "hand" 10 along its own x.
// "swing" turns the arm back by 90 degrees over one second and fires "hit" at
// 0.5 s; "raise" holds it turned 90 degrees further. The root holds an
// L-shaped bounding box and a triangle that clips.
#pragma once

#include <memory>
#include <string>

#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_data.h"
#include "runner/skeleton/skeleton_json.h"

namespace skeleton_fixture {

inline const char kAtlas[] =
    "page: hero.png\n"
    "size: 64, 32\n"
    "region: hand\n"
    "xy: 0, 0\n"
    "size: 4, 2\n";

inline const char kJson[] = R"({
  "skeleton": { "name": "hero", "width": 40, "height": 30 },
  "bones": [
    { "name": "root", "x": 10, "y": 20 },
    { "name": "arm", "parent": "root", "x": 5, "rotation": 90, "length": 10 }
  ],
  "slots": [
    { "name": "box", "bone": "root", "attachment": "hitbox" },
    { "name": "clip", "bone": "root", "attachment": "corner" },
    { "name": "hand", "bone": "arm", "attachment": "hand", "color": "ff8000ff", "dark": "102030", "blend": "additive" }
  ],
  "skins": [
    { "name": "default", "attachments": {
        "box": { "hitbox": { "type": "boundingbox", "vertexCount": 6,
                             "vertices": [0, 0, 20, 0, 20, 5, 5, 5, 5, 10, 0, 10] } },
        "clip": { "corner": { "type": "clipping", "vertexCount": 3, "end": "hand",
                              "vertices": [-10, -20, 0, -20, -10, -10] } },
        "hand": { "hand": { "x": 10, "width": 4, "height": 2 },
                  "blade": { "type": "mesh", "path": "hand", "uvs": [0, 0, 1, 0, 1, 1],
                             "triangles": [0, 1, 2], "vertices": [0, 0, 4, 0, 4, 2], "hull": 3 } } } },
    { "name": "red", "attachments": { "hand": { "hand": { "x": 12, "width": 4, "height": 2, "color": "ff0000ff" } } } }
  ],
  "events": { "hit": { "int": 3, "string": "thud" } },
  "animations": {
    "swing": {
      "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": -90 } ] } },
      "events": [ { "time": 0.5, "name": "hit" } ]
    },
    "raise": {
      "bones": { "arm": { "rotate": [ { "time": 0, "angle": 90 }, { "time": 1, "angle": 90 } ] } }
    },
    "wave": {
      "bones": { "root": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 2, "x": 10, "y": -4 } ] } },
      "slots": { "hand": { "color": [ { "time": 0, "color": "ffffffff" }, { "time": 2, "color": "00000000" } ],
                           "attachment": [ { "time": 0, "name": "hand" }, { "time": 1, "name": "blade", "curve": "stepped" },
                                           { "time": 1.5, "name": null } ] } },
      "deform": { "default": { "hand": { "blade": [ { "time": 1, "vertices": [0, 0, 2, 2] },
                                                     { "time": 2, "offset": 2, "vertices": [0, 0, 4, 4] } ] } } },
      "drawOrder": [ { "time": 1, "order": ["hand", "clip", "box"] }, { "time": 1.5 } ]
    }
  }
})";

// The atlas and the data read from the fixture; the test fails when either does not read.
struct Loaded {
    SkelAtlas* atlas = nullptr;
    std::unique_ptr<SkelSkeletonData> data;
    std::string error;
    Loaded(const char* json = kJson)
    {
        atlas = SkelAtlas::Create(kAtlas, static_cast<int32_t>(sizeof kAtlas - 1), "", nullptr, &error);
        if (atlas == nullptr) return;
        SkelJsonReader reader(atlas);
        data.reset(reader.ReadSkeletonData(json, static_cast<int32_t>(std::string(json).size())));
        if (data == nullptr) error = reader.Error();
    }
    ~Loaded()
    {
        data.reset();
        SkelAtlas::Dispose(atlas);
    }
};

}  // namespace skeleton_fixture
