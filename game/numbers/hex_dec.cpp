// The global script file hex_Dec: numbers to hexadecimal and binary text, the
// byte order of memory, and hexadecimal text back to numbers.
#include <cmath>
#include <string>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/core/value/value_operators.h"

namespace game {

namespace {

using qwl::Value;

Value Text(int32_t index) { return Value(GameString(STRINGS_HEX_DEC, index)); }

// A missing or null argument becomes a default Value, so callers need no argc test of their own.
Value Argument(int32_t argc, RValue** args, int32_t index)
{
    return index < argc && args[index] != nullptr ? Value(*args[index]) : Value();
}

// Args&... does not bind to temporaries, which is why callers first build locals such as sixteen
// or position and pass those.
template <typename... Args>
Value Call(CInstance* self, CInstance* other, const OVCVarRow& row, Args&... args)
{
    Value result;
    qwl::CallBuiltin(self, other, result.get(), row, args...);
    return result;
}

void Answer(RValue* result, const Value& value) { RValue_CopyConstruct(result, value.get()); }

// Use the pointer while the Value it came from is still alive; for a temporary that means within
// the same statement.
const char* TextOf(const Value& value) { return RValue_GetStringOrEmpty(value.get()); }

// The characters c_first .. c_last of hex, pairs lowest byte first, into self's newstr.
RValue* FormatBytes(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args, int32_t digits)
{
    Value hex = Argument(argc, args, 0);
    std::string text;
    // Pairs run from last to first and k is a 1-based position, so with 8 digits "12345678" is
    // read at 7-8, 5-6, 3-4, 1-2 and gives "78 56 34 12".
    for (int32_t pair = digits / 2; pair >= 1; --pair) {
        for (int32_t k = pair * 2 - 1; k <= pair * 2; ++k) {
            Value position(static_cast<double>(k));
            text += TextOf(Call(self, other, ref_string_char_at, hex, position));
        }
        if (pair > 1) text += TextOf(Text(str_hex_Dec::space));
    }
    // Each call overwrites self's newstr; the answer is then read back from that member, so the
    // two agree.
    qwl::StoreMember(self, row_newstr, Value(text.c_str()));
    RValue_CopyConstruct(result, qwl::Member(self, row_newstr));
    return result;
}

}  // namespace

// Takes the lowest four bits per round and puts each digit in front. len is a minimum for numbers
// from 0 up, which grow past it as needed: 255 with len 1 gives "FF", 10 with len 4 gives "000A".
RValue* qwl_Script_dec_to_hex(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_dec_to_hex");
    ArgFrame arguments;
    ArgFrame_Init(&arguments, argc, 2, args);
    RValue* dec = arguments.args[0];
    RValue* len = arguments.args[1];
    // A len of 1 makes 0 come out as "0"; with len 0 the loop would stop at once and leave empty
    // text.
    if (RValue_Kind(len) == VALUE_UNDEFINED) RValue_AssignReal(len, 1.0);
    std::string hex;
    // A negative number is shifted towards -1 and does not reach 0, so len alone must supply
    // enough digits. Doubling the magnitude leaves room for the sign bit: -128 gives log16(256) =
    // 2 digits, "80", while -129 needs 3, "F7F".
    if (RValue_LessInt(dec, 0)) {
        Value sixteen(16.0);
        Value twice(std::fabs(RValue_AsReal(dec)) * 2);
        Value logarithm = Call(self, other, ref_logn, sixteen, twice);
        const double needed = RValue_AsReal(Call(self, other, ref_ceil, logarithm).get());
        const double current = RValue_AsReal(len);
        RValue_AssignReal(len, current > needed ? current : needed);
    }
    // Held in a local for the whole loop because table points at its text.
    const Value digits = Text(str_hex_Dec::t0123456789ABCDEF);
    const char* table = TextOf(digits);
    const Value one(1.0);
    for (;;) {
        // The test below needs len as it was before the subtraction, so len 1 still yields one
        // digit.
        const Value remembered(*len);
        RValue_SubAssign(len, one.get());
        if (!RValue_ToBool(remembered.get()) && !RValue_ToBool(dec)) break;
        const int64_t integer = RValue_ToInt64(dec);
        // Masking the 64-bit integer gives two's complement digits: -9 & 15 is 7, and -9 >> 4 is
        // -1, whose digit is F, hence "F7".
        hex.insert(hex.begin(), table[integer & 15]);
        RValue_AssignInt64(dec, integer >> 4);
    }
    Answer(result, Value(hex.c_str()));
    return result;
}

RValue* qwl_Script_format_hex_4bytes(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_format_hex_4bytes");
    return FormatBytes(self, other, result, argc, args, 8);
}

RValue* qwl_Script_format_hex_2bytes(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_format_hex_2bytes");
    return FormatBytes(self, other, result, argc, args, 4);
}

RValue* qwl_Script_format_hex_1byte(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_format_hex_1byte");
    return FormatBytes(self, other, result, argc, args, 2);
}

// Reads the digits left to right, then, if signed, lets qwl_Script_dec_to_bin show the top bit at
// the given width. Empty text gives 0. Byte order is not swapped: "2C 01" is read as 2C01, 11265.
RValue* qwl_Script_hex_to_dec(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_hex_to_dec");
    ArgFrame arguments;
    ArgFrame_Init(&arguments, argc, 3, args);
    RValue* hex = arguments.args[0];
    RValue* bits = arguments.args[1];
    RValue* isSigned = arguments.args[2];
    // Signed is the default, and it needs bits for the sign test; with isSigned false, bits is not
    // read.
    if (RValue_Kind(isSigned) == VALUE_UNDEFINED) RValue_AssignBool(isSigned, true);
    Value blank = Text(str_hex_Dec::space);
    Value nothing = Text(str_hex_Dec::empty);
    // Spaces go first, so text spaced by the format functions is accepted; in the loop below a
    // space would count as a non-digit.
    RValue_Assign(hex, Call(self, other, ref_string_replace_all, *hex, blank, nothing).get());
    // Upper case and ord of one character at a time: a byte outside the
    // digits and A to F (either case) is no digit, whatever character it starts.
    double dec = 0;
    for (const char* c = RValue_GetStringOrEmpty(hex); *c != '\0'; ++c) {
        // The shift is done unsigned so that bits pushed out of the top are dropped rather than
        // overflowing a signed integer.
        const uint64_t shifted = static_cast<uint64_t>(Real_TruncateToInt64(dec)) << 4;
        dec = static_cast<double>(static_cast<int64_t>(shifted));
        const int32_t code = static_cast<unsigned char>(*c);
        if (code >= '0' && code <= '9') {
            dec += code - 48;
        } else if ((code >= 'A' && code <= 'F') || (code >= 'a' && code <= 'f')) {
            // Clearing bit 0x20 folds lower case onto upper: 'f' is 102, becomes 70, and 70 - 65 +
            // 10 is 15.
            dec += (code & ~0x20) - 65 + 10;
        } else {
            // One bad character discards the digits read so far, so "0x10" gives 0, the same
            // answer as "0".
            Answer(result, Value(0.0));
            return result;
        }
    }
    if (RValue_ToBool(isSigned)) {
        Value number(dec);
        Value bin;
        RValue* binArgs[] = {number.get(), bits};
        qwl_Script_dec_to_bin(self, other, bin.get(), 2, binArgs);
        // The first character is the sign bit at that width. "FF" with 8 bits is 255, "11111111",
        // so 256 is subtracted and -1 remains; "7F" starts with 0 and stays 127.
        if (TextOf(bin)[0] == '1') {
            Value two(2.0);
            dec -= RValue_AsReal(Call(self, other, ref_power, two, *bits).get());
        }
        Value shown(dec);
        Call(self, other, ref_show_debug_message, shown);
    }
    Answer(result, Value(dec));
    return result;
}

RValue* qwl_Script_dec_to_bin(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_dec_to_bin");
    ArgFrame arguments;
    ArgFrame_Init(&arguments, argc, 2, args);
    RValue* dec = arguments.args[0];
    RValue* bits = arguments.args[1];
    // Input that is not a number gets a debug message and the empty text, so callers must cope
    // with a result that has no first digit.
    if (!RValue_ToBool(Call(self, other, ref_is_real, *dec).get())) {
        Value message = Text(str_hex_Dec::Error_Input_is_not_a);
        Call(self, other, ref_show_debug_message, message);
        Answer(result, Text(str_hex_Dec::empty));
        return result;
    }
    Value two(2.0);
    const Value modulus = Call(self, other, ref_power, two, *bits);
    // Reduces the number to the width first: 300 with 8 bits becomes 44.
    RValue_ModAssign(dec, modulus.get());
    Value zero = Text(str_hex_Dec::t0);
    // Zero would not enter the digit loop below. Multiples of the modulus land here too, so 256
    // with 8 bits gives "00000000".
    if (RValue_EqualsInt(dec, 0)) {
        Answer(result, Call(self, other, ref_string_repeat, zero, *bits));
        return result;
    }
    double n = RValue_AsReal(dec);
    const bool negative = RValue_LessInt(dec, 0);
    if (negative) n = -n;
    std::string bin;
    // Remainders come lowest bit first and are inserted in front: 5 yields 1, 0, 1 and reads
    // "101".
    while (n > g_MathEpsilon) {
        const double r = std::fmod(n, 2.0);
        if (r == 0) {
            bin.insert(0, TextOf(zero));
        } else if (r == 1) {
            bin.insert(0, TextOf(Text(str_hex_Dec::t1)));
        } else {
            // Reached only by a fractional number, and only in the first round, since the integer
            // division below drops the fraction; 5.5 puts the text of 1.5 here.
            Value remainder(r);
            bin.insert(0, TextOf(Call(self, other, ref_string, remainder)));
        }
        n = static_cast<double>(Real_TruncateToInt64(n) / 2);
    }
    // Pads on the left to the width, so "101" with 8 bits gets five zeros; the count is held at 0
    // when the text is already long enough.
    const double missing = RValue_AsReal(bits) - static_cast<double>(bin.size());
    Value count(missing > 0 ? missing : 0.0);
    bin.insert(0, TextOf(Call(self, other, ref_string_repeat, zero, count)));
    if (negative) {
        // Two's complement of the padded magnitude: invert, then add one. -4 goes from "00000100"
        // to "11111011" to "11111100". Padding must come first, or the leading ones would be
        // absent.
        for (char& c : bin) c = c == '0' ? '1' : c == '1' ? '0' : c;
        bool carry = true;
        // i is a 1-based position starting at the lowest bit; a 1 turns to 0 and passes the carry
        // left, and the first 0 takes it and ends the loop.
        for (int64_t i = Real_TruncateToInt64(RValue_AsReal(bits)); i >= 1 && carry; --i) {
            if (i > static_cast<int64_t>(bin.size())) continue;
            char& c = bin[static_cast<size_t>(i - 1)];
            if (c == '1') {
                c = '0';
            } else if (c == '0') {
                c = '1';
                carry = false;
            }
        }
    }
    Answer(result, Value(bin.c_str()));
    return result;
}

}  // namespace game
