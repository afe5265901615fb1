// set: the comparisons. Modes 1-6 compare typed items with the comparison
// epsilon; 7-15 are the script language's comparisons, `in` and equalities.
#include <cmath>
#include <cstring>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_fast_ops.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/object/properties.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/js_conversions.h"

namespace {

// Pops two operands, compares them as the instruction's mode says and pushes the outcome as an
// int32 of 0 or 1. The handler at the end picks the path: for the modes named here each operand
// becomes a classified item, and the pair of classes chooses between numeric difference, text
// order, address order or plain inequality. Higher modes pop both operands as full values and
// leave the rules to the JS_ functions, adding only operand order and negation. The right operand
// is on top, so it comes off first. A typed comparison that fails pushes nothing.
enum Compare : uint32_t { LT = 1, LE = 2, EQ = 3, NE = 4, GE = 5, GT = 6 };

// Decides which rule TypedCompare applies. Failed is an item's starting class and remains when a
// variable holds an unknown kind.
enum class Cls : uint8_t { Double, Int32, Int64, Bool, Float, String, Address, Undefined, Failed };

// The class tells which field counts: d for Double and Float, l for Int32, Int64 and Bool, address
// for Address and s for String.
struct Item {
    Cls cls = Cls::Failed;
    bool isArray = false;
    double d = 0.0;
    int64_t l = 0;
    const void* address = nullptr;
    RefString* s = nullptr;  // owned reference of a string item, or the value's string
};

// Classifies the item at sp and returns sp moved past it. References the item held pass to holder;
// right only selects the message for a malformed variable.
uint8_t* PopItem(uint8_t* sp, uint32_t type, Item* out, RValue* holder, bool right, VMContext* context)
{
    switch (type & 0xf) {
    case VM_TYPE_DOUBLE:
        out->cls = Cls::Double;
        out->d = VM_Peek<double>(sp);
        return sp + 8;
    case VM_TYPE_FLOAT:
        out->cls = Cls::Float;
        out->d = VM_Peek<float>(sp);
        return sp + 4;
    case VM_TYPE_INT32:
        out->cls = Cls::Int32;
        out->l = VM_Peek<int32_t>(sp);
        return sp + 4;
    case VM_TYPE_INT64:
        out->cls = Cls::Int64;
        out->l = VM_Peek<int64_t>(sp);
        return sp + 8;
    case VM_TYPE_BOOL:
        out->cls = Cls::Bool;
        out->l = VM_Peek<int32_t>(sp);
        return sp + 4;
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING:
        out->cls = Cls::String;
        out->s = VM_Peek<RefString*>(sp);
        holder->str = out->s;
        holder->flags = 0;
        // The holder is dressed up as a string value so that releasing it drops the popped
        // reference. A null string has none to drop, yet its class stays String and it compares as
        // a missing text.
        holder->kind = out->s != nullptr ? VALUE_STRING : VALUE_UNDEFINED;
        return sp + 8;
    // This type takes no room on the stack, so sp does not move.
    case VM_TYPE_UNDEFINED: out->cls = Cls::Undefined; return sp;
    case VM_TYPE_VARIABLE: break;
    // Other types count as undefined but are still skipped by their width, or the next operand
    // would be read from the wrong place.
    default: out->cls = Cls::Undefined; return sp + VM_StackWidth(type);
    }
    // The value's references move to the holder, released by the caller.
    std::memcpy(holder, sp, sizeof(RValue));
    switch (RValue_Kind(holder)) {
    // A boolean inside a variable is read from the real field and compares as a Double. Only an
    // item typed as bool on the stack gets the class Bool.
    case VALUE_REAL:
    case VALUE_BOOL:
        out->cls = Cls::Double;
        out->d = holder->real;
        break;
    case VALUE_STRING:
        out->cls = Cls::String;
        out->s = holder->str;
        break;
    case VALUE_INT32:
        out->cls = Cls::Int32;
        out->l = holder->v32;
        break;
    // A reference takes part by its index alone, so it can equal a plain number.
    case VALUE_REF:
        out->cls = Cls::Int32;
        out->l = RValue_RefIndex(holder);
        break;
    case VALUE_INT64:
        out->cls = Cls::Int64;
        out->l = holder->v64;
        break;
    case VALUE_PTR:
    case VALUE_OBJECT:
        out->cls = Cls::Address;
        out->address = holder->ptr;
        break;
    case VALUE_ARRAY:
        out->cls = Cls::Address;
        out->address = holder->arr;
        out->isArray = true;
        break;
    case VALUE_UNDEFINED: out->cls = Cls::Undefined; break;
    // The class stays Failed, which makes TypedSet stop without pushing a result.
    default: VM_Error(context, right ? "DoSet :1: Malformed variable" : "DoSet :2: Malformed variable"); break;
    }
    return sp + 16;
}

// Float is left out; TypedCompare adds it separately where a string meets a number.
bool IsSetNumber(Cls c) { return c == Cls::Double || c == Cls::Int32 || c == Cls::Int64 || c == Cls::Bool; }

// The outcome of a mode for a difference d against the epsilon.
bool ByDifference(uint32_t mode, double d, double e) { return VM_ByDifference(mode, d, e); }

// Turns a three-way result into the mode's answer, with no epsilon: c = -1 gives true for LT, LE
// and NE and false for the others.
bool BySign(uint32_t mode, int c)
{
    switch (mode) {
    case LT: return c < 0;
    case LE: return c <= 0;
    case EQ: return c == 0;
    case NE: return c != 0;
    case GE: return c >= 0;
    case GT: return c > 0;
    default: return false;
    }
}

// Returns left minus right, so the sign carries the order and the size is what the epsilon is held
// against.
double Difference(const Item& l, const Item& r, double e)
{
    if (l.cls == Cls::Double || r.cls == Cls::Double || l.cls == Cls::Float || r.cls == Cls::Float) {
        const double a = (l.cls == Cls::Double || l.cls == Cls::Float) ? l.d : static_cast<double>(l.l);
        const double b = (r.cls == Cls::Double || r.cls == Cls::Float) ? r.d : static_cast<double>(r.l);
        double d = a - b;
        // Equal infinities subtract to NaN and are set to 0, so they compare as equal. Two NaNs,
        // or a NaN against a Bool, get twice the epsilon to count as different. A NaN against any
        // other number stays NaN.
        if (std::isnan(d)) {
            // True when neither side is a Bool, so integers pass as well as doubles.
            const bool bothDouble = l.cls != Cls::Bool && r.cls != Cls::Bool;
            if (bothDouble && std::isinf(a) && std::isinf(b))
                d = 0.0;
            else if (bothDouble && std::isnan(a) && std::isnan(b))
                d = 2.0 * e;
            else if (!bothDouble)
                d = 2.0 * e;
        }
        return d;
    }
    // Integers (booleans among them) compare exactly.
    const __int128 d = static_cast<__int128>(l.l) - static_cast<__int128>(r.l);
    // Subtracting in 128 bits cannot overflow, and converting only the result keeps neighbours
    // apart: 2^53 + 1 against 2^53 gives 1.0, while converting each side first would give 0.
    return static_cast<double>(d);
}

// A string against a number: the text parsed by the number's type.
bool StringAgainstNumber(uint32_t mode, Item* text, Item* number, bool textOnLeft, double e)
{
    // A text that does not parse is an error only for the ordering modes. For EQ and NE it just
    // means the two differ.
    const bool ordering = mode != EQ && mode != NE;
    const char* chars = VM_StringText(text->s);
    bool failed = false;
    Item parsed;
    if (number->cls == Cls::Double || number->cls == Cls::Float) {
        parsed.cls = Cls::Double;
        parsed.d = String_ToRealChecked(chars, false, &failed);
        if (failed && ordering) Error_Show("unable to convert string \"%s\" to float", chars);
    } else if (number->cls == Cls::Bool) {
        parsed.cls = Cls::Bool;
        parsed.l = String_ToBool(chars, false, &failed) ? 1 : 0;
        if (failed && ordering) Error_Show("unable to convert string \"%s\" to bool", chars);
    } else {
        parsed.cls = Cls::Int64;
        parsed.l = String_ToInt64(chars, false, &failed);
        if (failed && ordering) Error_Show("unable to convert string \"%s\" to int64", chars);
    }
    // "abc" against 5 ends here: false for EQ, true for NE.
    if (failed && !ordering) return mode == NE;
    // A float compares as the double it widens to.
    Item num = *number;
    if (num.cls == Cls::Float) num.cls = Cls::Double;
    // The operands keep their sides, since the sign matters: "5" against 7 gives -2, and 7 against
    // "5" gives 2.
    double d = textOnLeft ? Difference(parsed, num, e) : Difference(num, parsed, e);
    if (parsed.cls == Cls::Double && std::isinf(parsed.d) && num.cls == Cls::Double && std::isinf(num.d) &&
        std::isnan(d))
        d = 0.0;
    return ByDifference(mode, d, e);
}

int CompareTexts(const RefString* a, const RefString* b)
{
    // A null string and a string without text are both missing, and both read as "" from here on.
    const bool missingA = a == nullptr || a->m_pText == nullptr;
    const bool missingB = b == nullptr || b->m_pText == nullptr;
    const char* ta = missingA ? "" : a->m_pText;
    const char* tb = missingB ? "" : b->m_pText;
    // A missing text equals the empty one, and counts as greater than any other.
    if (missingA && *tb != '\0') return 1;
    // Returning early is needed because strcmp would put "" before "abc", the opposite of the rule
    // for a missing text.
    if (missingB && *ta != '\0') return -1;
    // The order is by byte value, so "B" (66) comes before "a" (97).
    const int c = std::strcmp(ta, tb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The tests run from special to general and the first that fits decides. Only the array check sets
// failed; the other outcomes are plain answers.
bool TypedCompare(uint32_t mode, Item& l, Item& r, VMContext* context, bool* failed)
{
    const double e = g_MathEpsilon;
    const bool ordering = mode == LT || mode == LE || mode == GE || mode == GT;
    const bool arrayL = l.cls == Cls::Address && l.isArray;
    const bool arrayR = r.cls == Cls::Address && r.isArray;
    // Ordering an array against anything but another array or undefined is an error. EQ and NE
    // pass, and two arrays go on to the address comparison.
    if (ordering && (arrayL != arrayR) && (arrayL ? !(r.cls == Cls::Undefined) : !(l.cls == Cls::Undefined))) {
        VM_Error(context, "illegal array use");
        *failed = true;
        return false;
    }
    if (IsSetNumber(l.cls) && IsSetNumber(r.cls)) return ByDifference(mode, Difference(l, r, e), e);
    const bool numberOrFloatL = IsSetNumber(l.cls) || l.cls == Cls::Float;
    const bool numberOrFloatR = IsSetNumber(r.cls) || r.cls == Cls::Float;
    if (l.cls == Cls::String && numberOrFloatR) return StringAgainstNumber(mode, &l, &r, true, e);
    if (r.cls == Cls::String && numberOrFloatL) return StringAgainstNumber(mode, &r, &l, false, e);
    if (l.cls == Cls::String && r.cls == Cls::String) return BySign(mode, CompareTexts(l.s, r.s));
    // Objects and arrays compare by identity: equal only when both sides are the same address,
    // whatever they contain.
    if (l.cls == Cls::Address && r.cls == Cls::Address) {
        const auto a = reinterpret_cast<uintptr_t>(l.address);
        const auto b = reinterpret_cast<uintptr_t>(r.address);
        return BySign(mode, a < b ? -1 : a > b ? 1 : 0);
    }
    // Two undefined values count as equal, so LE, GE and EQ are true.
    if (l.cls == Cls::Undefined && r.cls == Cls::Undefined) return BySign(mode, 0);
    // Pairs no rule covers, such as undefined against a number, are simply different: true for NE,
    // false for the rest.
    return mode == NE;
}

uint8_t* TypedSet(uint32_t word, uint8_t* sp, VMContext* context)
{
    // Two doubles whose difference is a number: the loop's common case.
    if (VM_FastCompare(word, &sp)) return sp;
    Item r;
    Item l;
    // The operands' values, released however the comparison ends.
    VMValuePair holders;
    // The right operand's type comes from VM_Type1 and the left one's from VM_Type2. Swapping the
    // two calls would misread both items.
    sp = PopItem(sp, VM_Type1(word), &r, &holders.right, true, context);
    sp = PopItem(sp, VM_Type2(word), &l, &holders.left, false, context);
    bool failed = l.cls == Cls::Failed || r.cls == Cls::Failed;
    const bool outcome = !failed && TypedCompare(VM_Mode(word), l, r, context, &failed);
    // Both operands are already off the stack here, and no result takes their place.
    if (failed) return sp;
    return VM_PushItem<int32_t>(sp, outcome ? 1 : 0);
}

uint8_t* PushFlag(uint8_t* sp, bool flag) { return VM_PushItem<int32_t>(sp, flag ? 1 : 0); }

// Four modes rest on one less-than question. For 3 and 5, mode 9 asks whether 5 < 3, gets false
// and negates it, so it acts as left <= right; mode 10 likewise acts as left >= right.
uint8_t* Relational(uint32_t mode, uint32_t word, uint8_t* sp)
{
    VMValuePair pair;
    sp = VM_PopValuePair(word, sp, &pair);
    if (!VM_RequireSet(&pair.left, "could not find lhs variable on assignment") ||
        !VM_RequireSet(&pair.right, "could not find lhs variable on assignment"))
        return PushFlag(sp, false);
    RValue outcome;
    RValue_InitUndefined(&outcome);
    // Modes 7 and 10 ask left < right; 8 and 9 right < left; 9 and 10 negate.
    if (mode == 7 || mode == 10)
        JS_Compare(&outcome, &pair.left, &pair.right, true);
    else
        JS_Compare(&outcome, &pair.right, &pair.left, false);
    // An undefined outcome must leave before the negation, or modes 9 and 10 would turn it into
    // true.
    if (JS_ExceptionPending() || RValue_Kind(&outcome) == VALUE_UNDEFINED) return PushFlag(sp, false);
    const bool less = RValue_Kind(&outcome) == VALUE_REAL && outcome.real != 0.0;
    return PushFlag(sp, (mode == 9 || mode == 10) ? !less : less);
}

// Modes 14 and 15 are strict, the others loose; 13 and 15 negate the answer.
uint8_t* Equality(uint32_t mode, uint32_t word, uint8_t* sp)
{
    VMValuePair pair;
    sp = VM_PopValuePair(word, sp, &pair);
    const bool strict = mode == 14 || mode == 15;
    // Both strict forms share one text naming both operators.
    const char* before =
        strict ? "could not find variable before '==='/'!=='" : "could not find variable before comparison";
    const char* after =
        strict ? "could not find variable after '==='/'!=='" : "could not find variable after comparison";
    // An unset operand gives false even in the negated modes, because the negation is never
    // reached.
    if (!VM_RequireSet(&pair.left, before) || !VM_RequireSet(&pair.right, after)) return PushFlag(sp, false);
    bool equal = false;
    if (strict) {
        equal = JS_StrictEquals(&pair.left, &pair.right);
    } else {
        RValue outcome;
        RValue_InitUndefined(&outcome);
        JS_AbstractEquals(&outcome, &pair.left, &pair.right);
        equal = RValue_Kind(&outcome) == VALUE_REAL && outcome.real != 0.0;
    }
    return PushFlag(sp, (mode == 13 || mode == 15) ? !equal : equal);
}

// Asks whether the right operand, an object, has a property named by the left one. A right operand
// of another kind, or a null object, shows an error and gives false.
uint8_t* In(uint32_t word, uint8_t* sp)
{
    VMValuePair pair;
    sp = VM_PopValuePair(word, sp, &pair);
    if (!VM_RequireSet(&pair.left, "could not find variable before 'in'") ||
        !VM_RequireSet(&pair.right, "could not find variable after 'in'"))
        return PushFlag(sp, false);
    if (RValue_Kind(&pair.right) != VALUE_OBJECT || pair.right.obj == nullptr) {
        Error_Show("right-hand side of in operator must be an object");
        return PushFlag(sp, false);
    }
    // Only the left half is used; the pair serves to release the converted name on every way out.
    VMValuePair name;
    if (JS_ToString(&name.left, &pair.left) != JS_DONE) {
        // A conversion that threw has its exception pending already, so no second error is shown.
        if (!JS_ExceptionPending()) Error_Show("could not convert left-hand side of in operator to a string");
        return PushFlag(sp, false);
    }
    RValue found;
    RValue_InitUnset(&found);
    JS_GetProperty(pair.right.obj, &found, RValue_GetStringOrEmpty(&name.left));
    // Only unset means absent: a property that exists with the value undefined still gives true.
    return PushFlag(sp, RValue_Kind(&found) != VALUE_UNSET);
}

}  // namespace

// Sends each mode to the group that handles it; mode 12 and everything above it go to Equality.
VM_HANDLER(DoSet)
{
    (void)operand;
    const uint32_t mode = VM_Mode(word);
    if (mode >= 1 && mode <= 6) return TypedSet(word, sp, context);
    if (mode >= 7 && mode <= 10) return Relational(mode, word, sp);
    if (mode == 11) return In(word, sp);
    if (mode >= 12) return Equality(mode, word, sp);
    // Mode 0 names no comparison: the operands give way to false.
    VMValuePair pair;
    // Popping both operands and pushing one flag leaves the stack as deep as after a real
    // comparison.
    sp = VM_PopValuePair(word, sp, &pair);
    return PushFlag(sp, false);
}
