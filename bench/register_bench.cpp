// One frame of the register panels: ten registers, each given a new number
// (update_register_data writes its 32 bits and reads its value back), then
// shown as a decimal and as 8 hexadecimal digits in memory byte order, all
// through the game's scripts on Corvellan's data file. Beside it, the same
// work as plain bit operations, to show what the runtime's values and
// built-in calls cost. A frame should take well under 1 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/link/script_table.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/struct_building.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"

namespace {

constexpr int32_t REGISTERS = 10;

struct Panel {
    qwl::Value records[REGISTERS];
    CInstance* self[REGISTERS] = {};
};

Panel& LoadedPanel()
{
    static Panel panel = [] {
        ErrorSettings_SetHeadless(true);
        GameLink_Bind(game::OVC_LinkGameCode);
        if (!Game_Load(CORVELLAN_GAME_DATA)) std::abort();
        Panel made;
        for (int32_t r = 0; r < REGISTERS; ++r) {
            RValue_SetNewStruct(made.records[r].get());
            made.self[r] = reinterpret_cast<CInstance*>(made.records[r].get()->obj);
            GC_AddRoot(made.records[r].get()->obj);
            qwl::StoreMember(made.self[r], game::row_signed, qwl::Value(true));
            for (int32_t i = 31; i >= 0; --i) qwl::StoreMemberElement(made.self[r], game::row_data, i, qwl::Value(0.0));
        }
        return made;
    }();
    return panel;
}

void ScriptRegisters(benchmark::State& state)
{
    Panel& panel = LoadedPanel();
    uint32_t seed = 12345;
    for (auto _ : state) {
        for (int32_t r = 0; r < REGISTERS; ++r) {
            seed = seed * 1664525u + 1013904223u;
            CInstance* self = panel.self[r];
            qwl::Value n(static_cast<double>(static_cast<int32_t>(seed)));
            RValue* updateArgs[] = {n.get()};
            qwl::Value ignored;
            game::qwl_Script_update_register_data(self, self, ignored.get(), 1, updateArgs);
            qwl::Value decimal;
            game::qwl_Script_data_to_decimal(self, self, decimal.get(), 0, nullptr);
            qwl::Value eight(8.0);
            RValue* hexArgs[] = {decimal.get(), eight.get()};
            qwl::Value hex;
            game::qwl_Script_dec_to_hex(self, self, hex.get(), 2, hexArgs);
            RValue* formatArgs[] = {hex.get()};
            qwl::Value bytes;
            game::qwl_Script_format_hex_4bytes(self, self, bytes.get(), 1, formatArgs);
            benchmark::DoNotOptimize(bytes.get()->str);
        }
    }
    state.SetLabel("one frame: 10 registers");
}
BENCHMARK(ScriptRegisters)->Unit(benchmark::kMicrosecond);

void PlainBitRegisters(benchmark::State& state)
{
    double data[REGISTERS][32];
    char text[REGISTERS][16];
    uint32_t seed = 12345;
    for (auto _ : state) {
        for (int32_t r = 0; r < REGISTERS; ++r) {
            seed = seed * 1664525u + 1013904223u;
            for (int32_t bit = 0; bit < 32; ++bit) data[r][31 - bit] = (seed >> bit) & 1u;
            uint32_t bits = 0;
            for (int32_t bit = 0; bit < 32; ++bit) bits |= static_cast<uint32_t>(data[r][31 - bit]) << bit;
            const double value = static_cast<int32_t>(bits);
            std::snprintf(text[r], sizeof text[r], "%02X %02X %02X %02X", bits & 0xFF, (bits >> 8) & 0xFF,
                          (bits >> 16) & 0xFF, bits >> 24);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(text[r]);
        }
    }
    state.SetLabel("one frame: 10 registers");
}
BENCHMARK(PlainBitRegisters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
