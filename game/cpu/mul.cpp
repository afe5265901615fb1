// IMUL ("F7 /5"): EAX times the ModR/M operand into EDX:EAX, the high half
// in EDX. The product is exact (128-bit), its low 64 bits split between the
// two registers; no flag changes.
#include <cmath>
#include <cstdint>
#include <string>

#include "game/cpu/alu_model.h"
#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using namespace cpu;

// A register or cell value as an integer, cut toward zero. A register holds
// 32 bits in either view; a cell can hold any number a program file gave it,
// and one beyond what 32 bits show is brought into them as a write-back
// would bring it.
__int128 Whole(double value)
{
    if (!std::isfinite(value)) return 0;
    if (value < -2147483648.0 || value >= 4294967296.0) value = Alu_SignedWord(value);
    return static_cast<__int128>(std::trunc(value));
}

std::string Decimal(__int128 number)
{
    if (number == 0) return "0";
    const bool negative = number < 0;
    unsigned __int128 magnitude =
        negative ? static_cast<unsigned __int128>(-(number + 1)) + 1 : static_cast<unsigned __int128>(number);
    std::string digits;
    while (magnitude != 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    return negative ? "-" + digits : digits;
}

void Multiply(CInstance* self, CInstance* other, const Value& block)
{
    if (!KeyIs(Field(block, row_opcode), str_live_system::F7_5)) return;
    const Value eax = Con(self, row_eax), edx = Con(self, row_edx);
    Highlight(self, other, eax);
    const Value a = Field(eax, row_value);
    Value argument(block), operand;
    RValue* args[] = {argument.get()};
    qwl_Script_get_modrm_dest(self, other, operand.get(), 1, args);
    const Value b = Field(operand, row_value);

    const __int128 product = Whole(RValue_ToReal(a.get())) * Whole(RValue_ToReal(b.get()));
    const std::string line = std::string(RValue_GetStringOrEmpty(Text(self, other, a).get())) + "*" +
                             RValue_GetStringOrEmpty(Text(self, other, b).get()) + "= " + Decimal(product);
    Debug(self, other, Value(line.c_str()));
    const auto low64 = static_cast<uint64_t>(static_cast<unsigned __int128>(product));
    std::string digits(64, '0');
    for (int bit = 0; bit < 64; ++bit)
        if ((low64 >> bit) & 1) digits[63 - bit] = '1';
    Debug(self, other, Value(digits.c_str()));

    SetField(eax, row_value, Value(static_cast<double>(low64 & 0xFFFFFFFFu)));
    RefreshRegister(self, other, eax);
    Debug(self, other, Field(eax, row_data));
    SetField(edx, row_value, Value(static_cast<double>(low64 >> 32)));
    RefreshRegister(self, other, edx);
}

}  // namespace

RValue* qwl_Script_mul(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_mul");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    Guarded([&] { Multiply(self, other, block); }, [&](const Value& error) { Debug(self, other, error); });
    return result;
}

}  // namespace game
