// Feeds arbitrary bytes to sprite_add and sprite_add_ext as game code calls
// them, one file kind an input: the first byte's low two bits pick an image
// (PNG, GIF, JPEG or ASTC, told apart by their bytes) through sprite_add,
// a vector file (".ovs"), a skeleton's JSON file with its atlas beside it
// (".json"; its page is an image the seeds' writer made), or an image
// through sprite_add_ext, whose request the texture load manager steps and
// reports; with bit 2 set, the vector and skeleton files go through
// sprite_add_ext too (the skeleton's atlas and page then load through the
// manager's request). The second byte gives the frame count of a strip and the
// transparency and smoothing flags; a skeleton's input then has the JSON
// text's length in four bytes, and the atlas text after the JSON.
//
// The file lies in the save area of the running game (tools/fuzz/action_game.h).
// In a step game code adds the sprite, the draw events of that frame and
// the next draw it as the room's drawing does, with a transform, and the
// step after deletes it. A file that does not load must give -1 (or a
// failed load event); one that loads must draw: never a crash, a hang or a
// read outside the data.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <png.h>
#include <string>
#include <thread>
#include <vector>

#include "tools/fuzz/action_game.h"
#include "tools/fuzz/image_claims.h"
#include "tools/gamedata/image_fixtures.h"

namespace {

using qwl::Value;

OVCVarRow s_add{"sprite_add", -1};
OVCVarRow s_addExt{"sprite_add_ext", -1};
OVCVarRow s_draw{"draw_sprite", -1};
OVCVarRow s_drawExt{"draw_sprite_ext", -1};
OVCVarRow s_width{"sprite_get_width", -1};
OVCVarRow s_delete{"sprite_delete", -1};

const char* s_file = "input.png";
uint8_t s_settings = 0;
bool s_ext = false;
Value s_sprite;

double Number(const Value& value) { return RValue_AsReal(value.get()); }

void Add(CInstance* self, CInstance* other)
{
    Value name(s_file), frames(static_cast<double>(1 + (s_settings & 3))), zero(0.0), one(1.0);
    if (s_ext) {
        qwl::CallBuiltin(self, other, s_sprite.get(), s_addExt, name, frames, zero, zero, one);
        return;
    }
    Value transparent(static_cast<double>((s_settings >> 2) & 1)), smooth(static_cast<double>((s_settings >> 3) & 1));
    Value x(static_cast<double>(s_settings >> 4)), y(2.0);
    qwl::CallBuiltin(self, other, s_sprite.get(), s_add, name, frames, transparent, smooth, x, y);
}

void Draw(CInstance* self, CInstance* other)
{
    if (RValue_Kind(s_sprite.get()) == VALUE_UNDEFINED || Number(s_sprite) < 0) return;
    Value width, frame(0.0), second(1.0), x(40.0), y(30.0), scale(-1.5), angle(30.0), colour(16777215.0), alpha(0.5);
    qwl::CallBuiltin(self, other, width.get(), s_width, s_sprite);
    qwl::CallBuiltin(self, other, Value().get(), s_draw, s_sprite, frame, x, y);
    qwl::CallBuiltin(self, other, Value().get(), s_drawExt, s_sprite, second, x, y, scale, scale, angle, colour,
                     alpha);
}

void Delete(CInstance* self, CInstance* other)
{
    if (RValue_Kind(s_sprite.get()) != VALUE_UNDEFINED && Number(s_sprite) >= 0)
        qwl::CallBuiltin(self, other, Value().get(), s_delete, s_sprite);
    s_sprite = Value();
}

// An asynchronous event of the game: sprite_add_ext's request reported.
bool s_reported = false;
void Reported(CInstance* self, CInstance*)
{
    if (action_game::AsyncLoad(self) >= 0) s_reported = true;
}

// The page the skeletons' atlases name, a PNG of the writers' making.
void PutPage()
{
    static const bool made = [] {
        std::vector<uint32_t> pixels(64 * 32, 0xFF3080F0u);
        const std::vector<uint8_t> page = EncodePng(PNG_FORMAT_RGBA, 64, 32, pixels.data());
        action_game::Put("hero.png", page.data(), page.size());
        return true;
    }();
    (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    action_game::StartOnce({&s_add, &s_addExt, &s_draw, &s_drawExt, &s_width, &s_delete});
    PutPage();
    if (size < 2 || size > 1u << 20) return 0;
    s_settings = bytes[1];
    s_ext = (bytes[0] & 3) == 3 || ((bytes[0] & 4) != 0 && (bytes[0] & 3) != 0);
    switch (bytes[0] & 3) {
    case 1:
        s_file = "input.ovs";
        action_game::Put(s_file, bytes + 2, size - 2);
        break;
    case 2: {
        if (size < 6) return 0;
        uint32_t jsonLength = 0;
        std::memcpy(&jsonLength, bytes + 2, 4);
        jsonLength = std::min<uint32_t>(jsonLength, static_cast<uint32_t>(size - 6));
        s_file = "input.json";
        action_game::Put(s_file, bytes + 6, jsonLength);
        action_game::Put("input.atlas", bytes + 6 + jsonLength, size - 6 - jsonLength);
        break;
    }
    default:
        if (ImageFuzz_ClaimsVastCanvas(bytes + 2, size - 2)) return 0;
        s_file = "input.png";
        action_game::Put(s_file, bytes + 2, size - 2);
        break;
    }
    // Added in a step, drawn in that frame and the next, deleted in the step
    // after. sprite_add_ext's request for an image or a skeleton goes on
    // over frames, its reads and decodes on the job threads: the frames run
    // until its load event, or for a while when none comes. A vector file
    // loads at once.
    s_reported = !s_ext || (bytes[0] & 3) == 1;
    action_game::RunFrames(1, Add, Draw, Reported);
    for (int32_t frame = 0; frame < 40 && !s_reported; ++frame) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        action_game::RunFrames(1, nullptr, Draw, Reported);
    }
    action_game::RunFrames(1, nullptr, Draw, nullptr);
    action_game::RunFrames(1, Delete);
    return 0;
}
