// Feeds arbitrary text to the game's macro-file reader: it must accept or
// refuse every text without a crash, and what it accepts must stay inside
// memory (a length below 1400, no block larger than memory; the address
// lines run to the end of the file). Then the text is a macro file in the
// save area of the running game (tools/fuzz/corvellan_game.h), imported as the
// macro browser imports it; a macro the game took is placed in the grid
// and a frame runs, in which it lays its blocks out from its cell. The grid
// is emptied again by loading an empty program and the palette gives the
// macro back, so that inputs do not pile up. Never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/names/script_rows.h"
#include "game/os/macro_file.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_list.h"
#include "tools/fuzz/corvellan_game.h"

namespace {

using qwl::Value;

void ReadText(const uint8_t* bytes, size_t size)
{
    using namespace game::macro;
    File file;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (!Macro_Read(text, &file, &error)) {
        if (error.empty()) std::abort();
        return;
    }
    // The length and a block's position stand as written (the expansion
    // judges where each block lands); the sizes never pass memory.
    if (!(file.length < kCells)) std::abort();
    for (const Line& line : file.lines) {
        if (line.kind != Line::BLOCK) continue;
        if (!(line.block.occupancy >= 0 && line.block.occupancy <= kCells)) std::abort();
        if (!(line.block.instruction_width >= 0 && line.block.instruction_width <= kCells)) std::abort();
    }
}

int32_t PaletteList()
{
    const Value pane = qwl::Target(static_cast<double>(game::OBJ_BLOCKS_FRAME));
    return static_cast<int32_t>(RValue_AsReal(qwl::Get(pane, game::row_blocks).get()));
}

void ImportAndPlace()
{
    CDS_List* palette = DsList_Get(PaletteList());
    if (palette == nullptr) std::abort();
    const int32_t before = palette->Size();
    CInstance* os = corvellan_game::Os();
    fuzz_support::CatchScriptErrors([&] {
        Value method(*qwl::Member(os, game::row_import_macro)), name("fuzz.cvlm");
        qwl::CallMethod(os, os, *method.get(), name);
    });
    if (palette->Size() <= before) return;
    fuzz_support::CatchScriptErrors([&] {
        Value list(static_cast<double>(PaletteList())), at(static_cast<double>(before)), entry;
        qwl::CallBuiltin(nullptr, nullptr, entry.get(), game::ref_ds_list_find_value, list, at);
        Value args[] = {entry, Value(50.0)};
        game::editor::CallRow(nullptr, nullptr, game::SCRIPT_PLACE_BLOCK, args, 2);
    });
    fuzz_support::RunMainLoopFrames(1);
    while (palette->Size() > before) palette->Delete(palette->Size() - 1);
    const Value pane = qwl::Target(static_cast<double>(game::OBJ_BLOCKS_FRAME));
    qwl::Set(pane, game::row_number_of_blocks, Value(static_cast<double>(before)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    corvellan_game::StartOnce();
    if (size > 1u << 16) return 0;
    ReadText(bytes, size);
    corvellan_game::Put("mymacros/fuzz.cvlm", bytes, size);
    ImportAndPlace();
    corvellan_game::EndRun();
    return 0;
}
