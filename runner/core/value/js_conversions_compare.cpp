// Equality and ordering under the scripting language's rules.
#include <cmath>
#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/js_conversions.h"
#include "runner/core/value/js_conversions_internal.h"

using namespace js_conversions;

namespace {

bool TextEquals(const RValue* x, const RValue* y) { return std::strcmp(RValue_TextOrEmpty(x), RValue_TextOrEmpty(y)) == 0; }

// Int64 operands are compared as doubles too, so 9007199254740993 equals 9007199254740992.
bool RealsEqual(const RValue* x, const RValue* y) { return RValue_ToReal(x) == RValue_ToReal(y); }  // NaN never equal

// Equality of two values of one kind.
bool SameKindEquals(uint32_t kind, const RValue* x, const RValue* y)
{
    switch (kind) {
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    case VALUE_STRING: return TextEquals(x, y);
    // Structs are equal by identity, not by their members.
    case VALUE_OBJECT: return x->obj == y->obj;
    // Kinds without a rule, such as arrays, are unequal even to themselves.
    default: return IsNumberKind(kind) && RealsEqual(x, y);
    }
}

const char* Side(bool left) { return left ? "left" : "right"; }

// A side converted: the value replaces the operand and the comparison repeats.
bool AbstractEquals(const RValue* x, const RValue* y);

// Repeating the comparison settles mixed pairs step by step. For 5 == struct, a "valueOf" giving
// the text "5" makes it 5 == "5", and the next round turns the text into 5.0.
bool EqualsWithConverted(const RValue* x, const RValue* y, bool convertLeft, bool toPrimitive)
{
    const RValue* operand = convertLeft ? x : y;
    // Must outlive the repeated comparison, which reads it through a pointer.
    ScopedValue converted;
    const int32_t status = toPrimitive ? F_JS_ToPrimitive(converted.get(), operand, JS_HINT_NUMBER)
                                       : JS_ToNumber(converted.get(), operand);
    // A thrown script exception is not reported as a failed conversion; the operands just count as
    // unequal.
    if (status == JS_EXCEPTION_PENDING) return false;
    if (status != JS_DONE) {
        Error_Show("Failed to convert %s-hand-side of == to a %s.", Side(convertLeft),
                   toPrimitive ? "primitive" : "number");
        return false;
    }
    return convertLeft ? AbstractEquals(converted.get(), y) : AbstractEquals(x, converted.get());
}

bool AbstractEquals(const RValue* x, const RValue* y)
{
    const uint32_t kx = RValue_Kind(x);
    const uint32_t ky = RValue_Kind(y);
    if (kx == ky) return SameKindEquals(kx, x, y);

    const bool xNothing = kx == VALUE_UNDEFINED || kx == VALUE_NULL;
    const bool yNothing = ky == VALUE_UNDEFINED || ky == VALUE_NULL;
    // Undefined equals null here, whereas JS_StrictEquals tells them apart by kind.
    if (xNothing && yNothing) return true;
    if (IsNumberKind(kx) && IsNumberKind(ky)) return RealsEqual(x, y);
    // The text is the side that converts: 16 == "0x10" compares 16.0 with 16.0. Bools are number
    // kinds, so a bool against text is settled here as well.
    if (IsNumberKind(kx) && ky == VALUE_STRING) return EqualsWithConverted(x, y, false, false);
    if (kx == VALUE_STRING && IsNumberKind(ky)) return EqualsWithConverted(x, y, true, false);
    // What is left for a bool is a kind that is neither number nor text. Against a struct, true
    // becomes 1.0 and the next round converts the struct.
    if (kx == VALUE_BOOL) return EqualsWithConverted(x, y, true, false);
    if (ky == VALUE_BOOL) return EqualsWithConverted(x, y, false, false);
    const bool xPlain = IsNumberKind(kx) || kx == VALUE_STRING;
    const bool yPlain = IsNumberKind(ky) || ky == VALUE_STRING;
    // Undefined and null are not plain, so a struct is unequal to both without its "valueOf" being
    // called.
    if (xPlain && ky == VALUE_OBJECT) return EqualsWithConverted(x, y, false, true);
    if (kx == VALUE_OBJECT && yPlain) return EqualsWithConverted(x, y, true, true);
    return false;
}

// Whether x orders before y by code points; a text that is a prefix of the
// other orders first, and equal texts do not.
bool TextLess(const char* x, const char* y)
{
    const size_t xLength = std::strlen(x);
    const size_t yLength = std::strlen(y);
    // This test has to come first, because equal texts pass both prefix tests and must give false.
    // "abc" against "ab" ends here; "ab" against "abc" ends at the next test.
    if (std::strncmp(x, y, yLength) == 0) return false;
    if (std::strncmp(x, y, xLength) == 0) return true;
    while (*x != '\0' && *y != '\0') {
        const uint32_t a = UTF8_DecodeNext(&x);
        const uint32_t b = UTF8_DecodeNext(&y);
        if (a != b) return a < b;
    }
    // Reached only when the decoded code points agreed although the bytes differ; the text that
    // ran out first orders first.
    return *x == '\0' && *y != '\0';
}

}  // namespace

// Number kinds mix freely, so an int32 1 equals the real 1.0, and so does a bool holding 1.0.
// Other kinds must match, and nothing is converted by script.
bool JS_StrictEquals(const RValue* x, const RValue* y)
{
    const uint32_t kx = RValue_Kind(x);
    const uint32_t ky = RValue_Kind(y);
    if (IsNumberKind(kx) && IsNumberKind(ky)) return RealsEqual(x, y);
    return kx == ky && SameKindEquals(kx, x, y);
}

void JS_AbstractEquals(RValue* out, const RValue* x, const RValue* y)
{
    RValue_InitReal(out, AbstractEquals(x, y) ? 1.0 : 0.0);
}

void JS_Compare(RValue* out, const RValue* x, const RValue* y, bool leftFirst)
{
    // Set first so that the early returns below leave "not less" in out.
    RValue_InitReal(out, 0.0);
    ScopedValue px;
    ScopedValue py;
    for (int step = 0; step < 2; ++step) {
        // With leftFirst false, step 0 gives false and converts y before x. The order is visible
        // to scripts, since each conversion may call a "valueOf".
        const bool left = (step == 0) == leftFirst;
        const int32_t status =
            left ? F_JS_ToPrimitive(px.get(), x, JS_HINT_NUMBER) : F_JS_ToPrimitive(py.get(), y, JS_HINT_NUMBER);
        if (status == JS_EXCEPTION_PENDING) return;
        if (status != JS_DONE) {
            Error_Show("Comparison failed to convert left argument to primitive value.");
            return;
        }
    }

    // Text ordering applies only when both sides are text: "10" < "9" is true, but "10" < 9
    // compares numbers and is false.
    if (RValue_Kind(px.get()) == VALUE_STRING && RValue_Kind(py.get()) == VALUE_STRING) {
        const bool less = TextLess(RValue_TextOrEmpty(px.get()), RValue_TextOrEmpty(py.get()));
        out->real = less ? 1.0 : 0.0;
        return;
    }
    ScopedValue nx;
    ScopedValue ny;
    RValue_InitReal(nx.get(), 0.0);
    RValue_InitReal(ny.get(), 0.0);
    // Both operands are primitives by now, so these calls run no script and write a number for
    // each; the status needs no test.
    JS_ToNumber(nx.get(), px.get());
    JS_ToNumber(ny.get(), py.get());
    const double a = NumberOf(nx.get());
    const double b = NumberOf(ny.get());
    if (std::isnan(a) || std::isnan(b)) {
        // Undefined keeps "cannot be ordered" apart from the 0.0 of "not less".
        RValue_InitUndefined(out);
        return;
    }
    out->real = a < b ? 1.0 : 0.0;
}

uint32_t UTF8_DecodeNext(const char** cursor)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(*cursor);
    const uint8_t lead = bytes[0];
    int continuation = 0;
    uint32_t code = lead;
    // The bytes C3 A9 have bit 0x20 clear in the lead, so one byte follows: 3 shifted by 6 gives
    // 192, plus 0x29 makes 233.
    if (lead >= 0x80) {
        if ((lead & 0x20) == 0) {
            continuation = 1;
            code = lead & 0x1F;
        } else if ((lead & 0x10) == 0) {
            continuation = 2;
            code = lead & 0x0F;
        } else {
            continuation = 3;
            code = lead & 0x07;
        }
    }
    int used = 1;
    // The zero test keeps the cursor from passing a terminator inside a sequence. A terminator as
    // the lead byte is itself stepped over, so callers test for the end first, as TextLess does.
    for (; used <= continuation && bytes[used] != 0; ++used) code = (code << 6) | (bytes[used] & 0x3F);
    *cursor += used;
    return code;
}
