// The type half of the stack check. The stack holds raw bytes and each
// instruction's type nibbles say how to read them, so an instruction that
// takes a string record or a whole value from bytes that hold a number would
// release or follow a pointer that is none. The walk follows, beside the
// depth, what each word above the stack pointer is known to hold on every
// path; an instruction that reads a pointer-carrying item from words not
// proven to hold one stops the run instead. Numbers may be read from any
// bytes.
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "runner/bytecode/vm_breakpoints.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_verify.h"
#include "runner/core/value/integer_arithmetic.h"
#include "runner/core/error/error.h"

namespace vm_items {

// The words of every state the walk meets, shared: a state is its top word,
// and each word links to the one under it (-1: nothing known further down).
struct Cells {
    std::vector<uint8_t> tag;
    std::vector<int32_t> next;
    std::vector<int32_t> depth;
    // Set when a step forgot a string or a value the walk knew of: one the
    // run could no longer release, so the instruction is refused instead.
    bool lost = false;
};

struct State {
    bool reached = false;
    int32_t top = -1;
};

}  // namespace vm_items

namespace {

// What one stack word is known to hold. Items start at their head (the word
// nearest the stack pointer); a value's tails follow it in order.
enum Tag : uint8_t {
    kOther,          // a number, or nothing known
    kString0,        // a string item's two words
    kString1,
    kValue0,         // a whole value's four words
    kValue1,
    kValue2,
    kValue3,
    kRecord,         // a with-environment record, whose length only the run knows
    kUnsized,        // results whose width the walk does not know
    kCodeStruct,     // an int32 item known to be -9
    kCodeContainer,  // an int32 item known to be -10
    kCodeOther,      // an int32 item known to be another small constant
    kBottom,         // the frame's own bottom: nothing lies under it
};

// Stacks deeper than this many words are not followed: a push past it
// forgets what lies under it.
constexpr int32_t kMaxWords = 1 << 14;
// Joins after which a place's items count as unknown.
constexpr int32_t kVisitsBeforeForgetting = 8;

using vm_items::Cells;
using vm_items::State;
thread_local Cells* t_cells = nullptr;

bool Pointer(uint32_t type)
{
    return type == VM_TYPE_VARIABLE || type == VM_TYPE_STRING || type == VM_TYPE_DEBUG_STRING;
}

bool Opaque(uint8_t tag) { return tag == kRecord || tag == kUnsized; }
bool Tail(uint8_t tag) { return tag == kString1 || tag == kValue1 || tag == kValue2 || tag == kValue3; }

// Whether a string or a value is known to lie at the cell or under it.
bool PointersFrom(int32_t at)
{
    for (; at >= 0; at = t_cells->next[static_cast<size_t>(at)]) {
        const uint8_t tag = t_cells->tag[static_cast<size_t>(at)];
        if (tag >= kString0 && tag <= kValue3) return true;
    }
    return false;
}

// Nothing is known of the stack any more; a string or a value it knew of
// is lost with it.
void Forget(State& s)
{
    if (PointersFrom(s.top)) t_cells->lost = true;
    s.top = -1;
}

// The cell `words` words below the top, -1 when not known.
int32_t CellAt(const State& s, int64_t words)
{
    int32_t at = s.top;
    for (int64_t i = 0; i < words && at >= 0; ++i) at = t_cells->next[static_cast<size_t>(at)];
    return at;
}

uint8_t TagAt(const State& s, int64_t words)
{
    const int32_t at = CellAt(s, words);
    return at < 0 ? static_cast<uint8_t>(kOther) : t_cells->tag[static_cast<size_t>(at)];
}

// Whether a record or a result of unknown width lies among the top n words:
// the words below it are at offsets the walk cannot tell.
bool Crosses(const State& s, int64_t n)
{
    int32_t at = s.top;
    for (int64_t i = 0; i < n && at >= 0; ++i) {
        if (Opaque(t_cells->tag[static_cast<size_t>(at)])) return true;
        at = t_cells->next[static_cast<size_t>(at)];
    }
    return false;
}

// Whether the state proves the stack holds fewer than `bytes` bytes: the
// frame's bottom lies among the words the read would take, with no record or
// result of unknown width above it.
bool Short(const State& s, int64_t bytes)
{
    int32_t at = s.top;
    for (int64_t held = 0; at >= 0 && held < bytes; held += 4) {
        const uint8_t tag = t_cells->tag[static_cast<size_t>(at)];
        if (tag == kBottom) return true;
        if (Opaque(tag)) return false;
        at = t_cells->next[static_cast<size_t>(at)];
    }
    return false;
}

void Drop(State& s, int64_t bytes)
{
    int32_t at = s.top;
    for (int64_t i = 0; i < bytes / 4 && at >= 0; ++i) {
        if (Opaque(t_cells->tag[static_cast<size_t>(at)])) {
            Forget(s);
            return;
        }
        at = t_cells->next[static_cast<size_t>(at)];
    }
    s.top = at;
}

void PutTag(State& s, uint8_t tag, int64_t words)
{
    for (int64_t i = 0; i < words; ++i) {
        const int32_t depth = s.top < 0 ? 1 : t_cells->depth[static_cast<size_t>(s.top)] + 1;
        if (depth > kMaxWords) Forget(s);
        t_cells->tag.push_back(tag);
        t_cells->next.push_back(s.top);
        t_cells->depth.push_back(s.top < 0 ? 1 : depth);
        s.top = static_cast<int32_t>(t_cells->tag.size() - 1);
    }
}

// A result whose width the walk does not know: the words under it are at
// offsets it cannot tell, so a string or a value known to lie there is lost.
void PutUnsized(State& s)
{
    if (PointersFrom(s.top)) t_cells->lost = true;
    PutTag(s, kUnsized, 1);
}

// An item of the type as the handlers make it.
void Put(State& s, uint32_t type)
{
    if (type == VM_TYPE_VARIABLE) {
        for (uint8_t tag : {kValue3, kValue2, kValue1, kValue0}) PutTag(s, tag, 1);
    } else if (type == VM_TYPE_STRING || type == VM_TYPE_DEBUG_STRING) {
        PutTag(s, kString1, 1);
        PutTag(s, kString0, 1);
    } else {
        PutTag(s, kOther, VM_StackWidth(type) / 4);
    }
}

void PutInt(State& s, int64_t value)
{
    const uint8_t tag = value == -9    ? kCodeStruct
                        : value == -10 ? kCodeContainer
                        : value >= -32768 && value <= 32767 ? kCodeOther
                                                            : kOther;
    PutTag(s, tag, 1);
}

// Whether the bytes from `offset` up may be read as a number: none of them
// is known to be part of a string or a value, whose reference the read would
// drop. Bytes past a record or a result of unknown width are not known.
bool Plain(const State& s, int64_t offset, int64_t bytes)
{
    if (bytes <= 0 || offset < 0) return true;
    int32_t at = s.top;
    for (int64_t w = 0; w < (offset + bytes + 3) / 4 && at >= 0; ++w) {
        const uint8_t tag = t_cells->tag[static_cast<size_t>(at)];
        if (Opaque(tag)) return true;
        if (w >= offset / 4 && tag >= kString0 && tag <= kValue3) return false;
        at = t_cells->next[static_cast<size_t>(at)];
    }
    return true;
}

// Whether `count` items of the type lie from `offset` bytes above the
// stack pointer; a number is there to read from bytes no string or value
// is known to hold.
bool Holds(const State& s, int64_t offset, uint32_t type, int64_t count = 1)
{
    if (count <= 0) return true;
    if (!Pointer(type)) return Plain(s, offset, VM_StackWidth(type) * count);
    // Past a record or a result of unknown width the walk's offsets are not the run's.
    if (offset < 0 || (offset & 3) != 0 || Crosses(s, offset / 4)) return false;
    const int64_t width = VM_StackWidth(type) / 4;
    const uint8_t first = type == VM_TYPE_VARIABLE ? kValue0 : kString0;
    int32_t at = CellAt(s, offset / 4);
    for (int64_t w = 0; w < width * count; ++w) {
        if (at < 0 || t_cells->tag[static_cast<size_t>(at)] != first + w % width) return false;
        at = t_cells->next[static_cast<size_t>(at)];
    }
    return true;
}

// std::rotate of the top a + b words by a, as the swap forms do it. An item
// the rotation splits is no item after it, and could not be released: false
// when one is.
bool Rotate(State& s, int64_t a, int64_t b)
{
    if (a <= 0 || b <= 0) return true;
    const int64_t n = a + b;
    std::vector<uint8_t> region;  // deepest first
    int32_t at = s.top;
    for (int64_t i = 0; i < n; ++i) {
        if (at < 0 || Opaque(t_cells->tag[static_cast<size_t>(at)])) {
            Forget(s);
            return true;
        }
        region.push_back(t_cells->tag[static_cast<size_t>(at)]);
        at = t_cells->next[static_cast<size_t>(at)];
    }
    const bool splits = Tail(TagAt(s, a)) || Tail(TagAt(s, n));
    std::reverse(region.begin(), region.end());
    // The first a words from the top are the region's last a.
    std::rotate(region.begin(), region.begin() + static_cast<std::ptrdiff_t>(b), region.end());
    if (splits) std::fill(region.begin(), region.end(), kOther);
    s.top = at;
    for (uint8_t tag : region) PutTag(s, tag, 1);
    return !splits;
}

// What the walk learns of one instruction: whether its reads are proven,
// and for an instance code that only the run knows, which codes it may
// meet (VM_HolderCheck's bits).
struct Verdict {
    bool refused = false;
    bool dynamic = false;
    uint32_t allowed = 0;
    bool branchKeepsIn = false;  // the branch edge sees the state before it
    bool stops = false;          // the handler always ends the run with its error
};

enum : uint32_t { kAllowPlain = 1, kAllowStruct = 2, kAllowContainer = 4 };

int32_t HolderBytes(int32_t code) { return code == -9 ? 16 : code == -10 ? 32 : 0; }

// The variable reference of a push or pop: the bytes before the instance
// code, and the code when the word or a constant on the stack gives it.
struct Reference {
    int32_t indexBytes = 0;
    bool codeOnStack = false;
    bool instanceId = false;
    bool known = true;
    int32_t holders = 0;
};

Reference ReferenceOf(uint32_t word, const uint8_t* operand, bool push, const State& s, int64_t base)
{
    Reference r;
    if (operand == nullptr) {
        r.holders = HolderBytes(VM_Immediate(word));
        return r;
    }
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    const bool noIndex = (reference & VM_VARREF_NO_INDEX) != 0;
    if (!noIndex || (push && (reference & VM_VARREF_LENIENT) != 0)) r.indexBytes = 4;
    r.instanceId = (reference & VM_VARREF_INSTANCE_ID) != 0;
    if ((reference & VM_VARREF_IMMEDIATE_TARGET) != 0) {
        r.holders = HolderBytes(VM_Immediate(word) + (r.instanceId ? VM_INSTANCE_ID_BASE : 0));
        return r;
    }
    r.codeOnStack = true;
    const uint8_t tag = TagAt(s, (base + r.indexBytes) / 4);
    if (Crosses(s, (base + r.indexBytes) / 4 + 1)) {
        r.known = false;
    } else if (tag == kCodeOther || (r.instanceId && (tag == kCodeStruct || tag == kCodeContainer))) {
        r.holders = 0;
    } else if (tag == kCodeStruct || tag == kCodeContainer) {
        r.holders = tag == kCodeStruct ? 16 : 32;
    } else {
        r.known = false;
    }
    return r;
}

// A push or pop of a variable for each instance code it may meet: `check`
// says whether that case's reads are proven and leaves its state. With the
// code known one case runs; else each is weighed and the run checks the code.
template <typename Case>
void ByCode(const Reference& r, State& s, Verdict* v, Case check)
{
    if (r.known) {
        if (!check(r.holders, s)) v->refused = true;
        return;
    }
    uint32_t allowed = 0;
    State result;
    int32_t cases = 0;
    bool resultLost = false;
    const bool lostBefore = t_cells->lost;
    // Cases that leave different stacks leave nothing known; where the
    // stack holds strings or values that would lose, the run allows only
    // the first case that fits (a plain instance before a holder) and
    // keeps what it knows.
    const bool keep = PointersFrom(s.top);
    const uint32_t bits[3] = {kAllowPlain, kAllowStruct, kAllowContainer};
    const int32_t holders[3] = {0, 16, 32};
    for (int32_t c = 0; c < 3; ++c) {
        State each = s;
        t_cells->lost = false;
        if (!check(holders[c], each)) continue;
        allowed |= bits[c];
        if (cases == 0) {
            result = each;
            resultLost = t_cells->lost;
        }
        ++cases;
        if (keep) break;
    }
    t_cells->lost = lostBefore || resultLost;
    if (cases == 0) {
        v->refused = true;
        return;
    }
    v->dynamic = allowed != (kAllowPlain | kAllowStruct | kAllowContainer);
    v->allowed = allowed;
    s = result;
    if (cases > 1) s.top = -1;
}

void VariablePush(uint32_t word, const uint8_t* operand, State& s, Verdict* v)
{
    const Reference r = ReferenceOf(word, operand, true, s, 0);
    ByCode(r, s, v, [&](int32_t holders, State& each) {
        const int64_t at = r.indexBytes + (r.codeOnStack ? 4 : 0);
        if (!Plain(each, 0, at) || !Holds(each, at, VM_TYPE_VARIABLE, holders / 16)) return false;
        Drop(each, at + holders);
        Put(each, VM_TYPE_VARIABLE);
        return true;
    });
}

// Whether a pop to a variable is of a value type it cannot take: it stops
// the run with its error before it takes anything of the stack's.
bool PopOfNoValue(uint32_t word)
{
    const uint32_t t1 = VM_Type1(word);
    if (VM_Slot(word) != VM_SLOT_POP || (t1 != VM_TYPE_INT32 && t1 != VM_TYPE_VARIABLE)) return false;
    switch (VM_Type2(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_INT32:
    case VM_TYPE_BOOL:
    case VM_TYPE_VARIABLE:
    case VM_TYPE_STRING:
    case VM_TYPE_INT64: return false;
    case VM_TYPE_DELETE:
    case VM_TYPE_UNDEFINED: return t1 != VM_TYPE_VARIABLE;
    default: return true;
    }
}

void VariablePop(uint32_t word, const uint8_t* operand, State& s, Verdict* v)
{
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    if (PopOfNoValue(word)) {
        v->stops = true;
        return;
    }
    const bool remove = t2 == VM_TYPE_DELETE;
    const int64_t valueBytes = remove || t2 == VM_TYPE_UNDEFINED ? 0 : VM_StackWidth(t2);
    const bool valueFirst = t1 == VM_TYPE_INT32;
    const Reference r = ReferenceOf(word, operand, false, s, valueFirst ? valueBytes : 0);
    const int32_t immediate = VM_Immediate(word) + (r.instanceId ? VM_INSTANCE_ID_BASE : 0);
    // A removal of a local or a scope variable pushes whether it went.
    const bool pushesFlag = remove && !r.codeOnStack && (immediate == -13 || immediate == -7);
    ByCode(r, s, v, [&](int32_t holders, State& each) {
        const int64_t address = r.indexBytes + (r.codeOnStack ? 4 : 0);
        const int64_t holdersAt = (valueFirst ? valueBytes : 0) + address;
        const int64_t valueAt = valueFirst ? 0 : address + holders;
        if (!Plain(each, valueFirst ? valueBytes : 0, address) || !Holds(each, holdersAt, VM_TYPE_VARIABLE, holders / 16) ||
            !Holds(each, valueAt, t2))
            return false;
        Drop(each, address + holders + valueBytes);
        if (pushesFlag) Put(each, VM_TYPE_VARIABLE);
        // A code from the stack may name a removal that pushes.
        if (remove && r.codeOnStack && holders == 0) PutUnsized(each);
        return true;
    });
}

void WithPush(uint32_t word, State& s, Verdict* v)
{
    if ((word & (1u << 23)) != 0) {
        if (!Holds(s, 0, VM_TYPE_VARIABLE)) v->refused = true;
        Drop(s, 16);
    } else {
        // Only -9 brings a value with the code; -10 is a plain target here.
        Reference r;
        r.codeOnStack = true;
        const uint8_t tag = TagAt(s, 0);
        r.known = !Crosses(s, 1) && (tag == kCodeStruct || tag == kCodeContainer || tag == kCodeOther);
        r.holders = tag == kCodeStruct ? 16 : 0;
        ByCode(r, s, v, [&](int32_t holders, State& each) {
            if (holders == 32) return false;
            if (!Plain(each, 0, 4) || !Holds(each, 4, VM_TYPE_VARIABLE, holders / 16)) return false;
            Drop(each, 4 + holders);
            return true;
        });
        if (v->dynamic) {
            v->allowed |= kAllowContainer;
            v->dynamic = v->allowed != (kAllowPlain | kAllowStruct | kAllowContainer);
        }
    }
    PutTag(s, kRecord, 1);
}

// Arithmetic's result when the handler leaves a string item.
constexpr int32_t kTextResult = -1;

// The width a typed form leaves when a text is among its operands (t1 the
// right one, as the handlers pop it first), 0 when it leaves nothing or
// gives up.
int32_t WithTexts(uint32_t slot, uint32_t t1, uint32_t t2)
{
    const auto text = [](uint32_t t) { return t == VM_TYPE_STRING || t == VM_TYPE_DEBUG_STRING; };
    const auto number = [](uint32_t t) { return t == VM_TYPE_DOUBLE || t == VM_TYPE_INT32 || t == VM_TYPE_INT64; };
    if (!text(t1) && !text(t2)) return 0;
    // Two texts join; a number before a text adds the text's value in the
    // number's own type.
    if (slot == VM_SLOT_ADD) {
        if (text(t1) && text(t2)) return kTextResult;
        if (text(t1) && number(t2)) return t2 == VM_TYPE_INT32 ? 4 : 8;
        return 0;
    }
    // A text after a count repeats it; any other text is an error.
    if (slot == VM_SLOT_MUL) return text(t1) && (t2 == VM_TYPE_DOUBLE || t2 == VM_TYPE_INT32) ? kTextResult : 0;
    // The others read a text as a double, and a double makes the result one.
    return (number(t1) || text(t1)) && (number(t2) || text(t2)) ? 8 : 0;
}

void Arithmetic(uint32_t slot, uint32_t word, State& s, Verdict* v)
{
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    // An operand of a type no item has makes the handler give up at once.
    const bool typed = t1 <= VM_TYPE_DEBUG_STRING && t2 <= VM_TYPE_DEBUG_STRING;
    // The script language's forms read both operands whatever their types.
    if (!Holds(s, 0, t1) || !Holds(s, VM_StackWidth(t1), t2)) v->refused = true;
    Drop(s, VM_StackWidth(t1) + VM_StackWidth(t2));
    const uint32_t mode = VM_Mode(word);
    int32_t result = 0;
    const bool bitwise = slot == VM_SLOT_AND || slot == VM_SLOT_OR || slot == VM_SLOT_XOR || slot == VM_SLOT_SHL ||
                         slot == VM_SLOT_SHR;
    const bool script = bitwise ? mode != 0
                        : slot == VM_SLOT_ADD ? mode == 1 || mode == 2
                        : slot == VM_SLOT_REM ? false
                                              : mode == 1;
    if (slot == VM_SLOT_SET) {
        // The comparisons of two values (modes 0 and 7 up) push their flag
        // whatever the operands' types; the typed ones only for items'.
        result = typed || mode == 0 || mode >= 7 ? 4 : 0;
    } else if (script) {
        result = 16;  // the script language's forms leave a whole value, undefined where they fail
    } else if (!typed) {
        // The typed forms pop both operands by their widths and give up with nothing.
        return;
    } else {
        // Any mode but the script language's is the typed form.
        const bool shift = slot == VM_SLOT_SHL || slot == VM_SLOT_SHR;
        const auto plain = [](uint32_t t) { return t == VM_TYPE_DOUBLE || t == VM_TYPE_INT32 || t == VM_TYPE_INT64; };
        const auto noNumber = [](uint32_t t) { return t == VM_TYPE_FLOAT || t == VM_TYPE_BOOL; };
        if (t1 == VM_TYPE_VARIABLE || t2 == VM_TYPE_VARIABLE) result = shift ? 0 : 16;
        else if (plain(t1) && plain(t2) && !shift) result = t1 == VM_TYPE_INT32 && t2 == VM_TYPE_INT32 ? 4 : 8;
        else if (!bitwise && (noNumber(t1) || noNumber(t2))) v->stops = true;  // its execution error, always
        else if (!shift) result = WithTexts(slot, t1, t2);
    }
    // A result the walk cannot size hides what lies under it.
    if (result == kTextResult) Put(s, VM_TYPE_STRING);
    else if (result == 16) Put(s, VM_TYPE_VARIABLE);
    else if (result > 0) PutTag(s, kOther, result / 4);
    else PutUnsized(s);
}

void Unary(uint32_t slot, uint32_t word, State& s, Verdict* v)
{
    const uint32_t t1 = VM_Type1(word);
    const uint32_t mode = VM_Mode(word);
    // Modes 1 and 2 are the script language's forms; every other mode is the typed form.
    const bool typed = mode != 1 && mode != 2;
    if (!Holds(s, 0, t1)) v->refused = true;
    Drop(s, VM_StackWidth(t1));
    if (typed && t1 == VM_TYPE_VARIABLE) Put(s, VM_TYPE_VARIABLE);
    else if (typed && t1 <= VM_TYPE_BOOL) PutTag(s, kOther, VM_StackWidth(t1) / 4);
    else if (typed && t1 > VM_TYPE_DEBUG_STRING) return;  // an operand of a type no item has gives nothing
    else if (typed && slot == VM_SLOT_NEG) PutTag(s, kOther, 2);  // a text as a double
    else if (mode == 2 || (mode == 1 && slot == VM_SLOT_NEG)) Put(s, VM_TYPE_VARIABLE);
    // The script language's not gives its flag, whatever it reads.
    else if (mode == 1) PutTag(s, kOther, 1);
    else PutUnsized(s);
}

void Extended(uint32_t word, State& s, Verdict* v)
{
    switch (word & 0xffff) {
    case VM_EXT_PUSHAF:
    case VM_EXT_PUSHAC:
        if (!Plain(s, 0, 4) || !Holds(s, 4, VM_TYPE_VARIABLE)) v->refused = true;
        Drop(s, 20);
        Put(s, VM_TYPE_VARIABLE);
        break;
    case VM_EXT_POPAF:
        if (!Plain(s, 0, 4) || !Holds(s, 4, VM_TYPE_VARIABLE, 2)) v->refused = true;
        Drop(s, 36);
        break;
    case VM_EXT_SETOWNER:
        if (!Plain(s, 0, 4)) v->refused = true;
        Drop(s, 4);
        break;
    case VM_EXT_ISSTATICOK: PutTag(s, kOther, 1); break;
    case VM_EXT_ISNULLISH:
        if (!Holds(s, 0, VM_TYPE_VARIABLE)) v->refused = true;
        PutTag(s, kOther, 1);
        break;
    case VM_EXT_PUSHREF: Put(s, VM_TYPE_VARIABLE); break;
    case VM_EXT_CHKINDEX:
    case VM_EXT_SETSTATIC:
    case VM_EXT_SAVEAREF:
    case VM_EXT_RESTOREAREF: break;
    // A break word no breakpoint planted (a planted one stands in for the
    // instruction it saved), or a form the machine does not have: the
    // handler ends the run with its error.
    default: v->stops = true; break;
    }
}

// Checks the instruction's reads against the state before it and leaves in
// `s` the state after it on the edge to the next instruction.
Verdict Step(uint32_t word, const uint8_t* operand, int32_t operandBytes, State& s)
{
    Verdict v;
    t_cells->lost = false;
    const uint32_t slot = VM_Slot(word);
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    const uint8_t* reference = VM_HasOperand(word) && operandBytes >= 4 ? operand : nullptr;
    switch (slot) {
    case VM_SLOT_PUSH:
        if (!VM_HasOperand(word) || t1 == VM_TYPE_VARIABLE) {
            if (VM_HasOperand(word) && reference == nullptr) break;
            VariablePush(word, reference, s, &v);
        } else if (t1 == VM_TYPE_IMMEDIATE) {
            PutInt(s, VM_Immediate(word));
        } else if (t1 == VM_TYPE_INT32 && reference != nullptr) {
            int32_t value;
            std::memcpy(&value, reference, 4);
            PutInt(s, value);
        } else {
            Put(s, t1);
        }
        break;
    case VM_SLOT_PUSH_LOCAL:
    case VM_SLOT_PUSH_GLOBAL:
    case VM_SLOT_PUSH_BUILTIN: Put(s, VM_TYPE_VARIABLE); break;
    case VM_SLOT_PUSH_IMMEDIATE: PutInt(s, VM_Immediate(word)); break;
    case VM_SLOT_POP:
        if (t1 == VM_TYPE_IMMEDIATE) {
            const int32_t width = VM_StackWidth(t2) / 4;
            const int32_t d = static_cast<int8_t>(word & 0xff);
            const int32_t move = static_cast<int8_t>((word >> 8) & 0xff);
            if (width > 0 && d > 0 && !Rotate(s, width, d)) v.refused = true;
            if (move > 0 && !Plain(s, 0, 4 * move)) v.refused = true;
            if (move > 0) Drop(s, 4 * move);
            else PutTag(s, kOther, -move);  // uncovered bytes are cleared
        } else if (t1 == VM_TYPE_INT32 || t1 == VM_TYPE_VARIABLE) {
            if (VM_HasOperand(word) && reference == nullptr) break;
            VariablePop(word, reference, s, &v);
        }
        break;
    case VM_SLOT_DUP: {
        const uint32_t immediate = word & 0xffff;
        if ((immediate & 0x8000) != 0) {
            const int32_t a = static_cast<int32_t>(immediate & 0x7ff);
            const int32_t b = static_cast<int32_t>((immediate >> 11) & 0xf);
            if (t1 == VM_TYPE_VARIABLE) {
                if (!Holds(s, 0, VM_TYPE_VARIABLE, a + b)) v.refused = true;
            } else if (t1 == VM_TYPE_INT32) {
                if (!Rotate(s, a, b)) v.refused = true;
            }
            break;
        }
        if (VM_TypeByte(word) > VM_TYPE_STRING) break;
        const int64_t count = static_cast<int64_t>(immediate & 0x7fff) + 1;
        if (Pointer(t1)) {
            if (!Holds(s, 0, t1, count)) v.refused = true;
            for (int64_t i = 0; i < count; ++i) Put(s, t1);
        } else {
            PutTag(s, kOther, count * VM_StackWidth(t1) / 4);
        }
        break;
    }
    case VM_SLOT_CONV: {
        const uint32_t mode = VM_Mode(word);
        if (!Holds(s, 0, t1)) v.refused = true;
        Drop(s, VM_StackWidth(t1));
        const bool fromText = t1 == VM_TYPE_STRING || t1 == VM_TYPE_DEBUG_STRING;
        if ((mode & 1) != 0) PutTag(s, kOther, 1);
        else if ((mode & 2) != 0) Put(s, VM_TYPE_VARIABLE);
        // A type no item has, on either side, or a debug string made of
        // anything but a text: the conversion's execution error.
        else if (t1 > VM_TYPE_DEBUG_STRING || t2 > VM_TYPE_DEBUG_STRING || (t2 == VM_TYPE_DEBUG_STRING && !fromText))
            v.stops = true;
        else Put(s, t2);
        break;
    }
    case VM_SLOT_NEG:
    case VM_SLOT_NOT: Unary(slot, word, s, &v); break;
    case VM_SLOT_BRANCH: break;
    case VM_SLOT_BRANCH_TRUE:
    case VM_SLOT_BRANCH_FALSE:
        if (!Plain(s, 0, 4)) v.refused = true;
        Drop(s, 4);
        break;
    case VM_SLOT_CALL: {
        const int32_t n = VM_Immediate(word);
        if (n < 0) break;
        const int64_t callee = t1 == VM_TYPE_INT32 ? 0 : 32;
        if (!Holds(s, 0, VM_TYPE_VARIABLE, callee / 16 + n)) v.refused = true;
        Drop(s, callee + 16 * static_cast<int64_t>(n));
        Put(s, VM_TYPE_VARIABLE);
        break;
    }
    case VM_SLOT_PUSH_ENV: WithPush(word, s, &v); break;
    case VM_SLOT_POP_ENV:
        if (s.top < 0 || TagAt(s, 0) != kRecord) v.refused = true;
        v.branchKeepsIn = VM_TypeByte(word) != 0xF0;
        s.top = s.top < 0 ? -1 : t_cells->next[static_cast<size_t>(s.top)];
        break;
    case VM_SLOT_RET:
        if (t1 != VM_TYPE_IMMEDIATE && !Holds(s, 0, t1)) v.refused = true;
        break;
    case VM_SLOT_EXIT: break;
    case VM_SLOT_POPZ:
        if (!Holds(s, 0, t1)) v.refused = true;
        Drop(s, VM_StackWidth(t1));
        break;
    case VM_SLOT_BREAK:
        if (VM_OpcodeByte(word) == VM_OP_EXTENDED) {
            Extended(word, s, &v);
        } else {
            if (!Holds(s, 0, t1)) v.refused = true;
            Drop(s, VM_StackWidth(t1));
        }
        break;
    default: Arithmetic(slot, word, s, &v); break;
    }
    // An instruction after which the walk would no longer know of a string
    // or a value is refused: the run stops there and releases them.
    if (t_cells->lost) v.refused = true;
    return v;
}

// The strings and values the state proves from `from` bytes up. A
// with-environment record is listed as well (VM_LEFTOVER_RECORD): only the
// run knows its length, and the offsets of the items under it count from
// its end.
void Leftovers(const State& s, int32_t at, int64_t from, std::vector<VMLeftover>* out)
{
    if (from < 0 || (from & 3) != 0 || Crosses(s, from / 4)) return;
    int64_t offset = from;
    for (int32_t cell = CellAt(s, from / 4); cell >= 0;) {
        const uint8_t tag = t_cells->tag[static_cast<size_t>(cell)];
        if (tag == kRecord) {
            out->push_back(VMLeftover{at, static_cast<int32_t>(offset), VM_LEFTOVER_RECORD});
            offset = 0;
            cell = t_cells->next[static_cast<size_t>(cell)];
            continue;
        }
        if (Opaque(tag)) return;
        const State here{true, cell};
        const uint32_t type = tag == kValue0 ? VM_TYPE_VARIABLE : tag == kString0 ? VM_TYPE_STRING : VM_TYPE_DOUBLE;
        int64_t width = 4;
        if (type != VM_TYPE_DOUBLE && Holds(here, 0, type)) {
            out->push_back(VMLeftover{at, static_cast<int32_t>(offset), type});
            width = VM_StackWidth(type);
        }
        offset += width;
        cell = CellAt(here, width / 4);
    }
}

bool Number(uint8_t tag) { return tag == kOther || tag == kCodeStruct || tag == kCodeContainer || tag == kCodeOther; }

enum class Joined { same, changed, conflict };

// Keeps in `into` what both states know: the top words they share, where
// two numbers count as a number whatever constants they were; below the
// first word they tell apart nothing is known. A join that would forget a
// string or a value either state knows of there is a conflict and leaves
// `into` as it was, unless `force` (an entry, which nothing can stop).
Joined Join(State& into, const State& from, bool force)
{
    if (!into.reached) {
        into = from;
        into.reached = true;
        return Joined::changed;
    }
    int32_t a = into.top;
    int32_t b = from.top;
    thread_local std::vector<uint8_t> kept;
    kept.clear();
    bool differs = false;
    while (a >= 0 && b >= 0 && a != b) {
        const uint8_t ta = t_cells->tag[static_cast<size_t>(a)];
        const uint8_t tb = t_cells->tag[static_cast<size_t>(b)];
        if (ta != tb && !(Number(ta) && Number(tb))) break;
        kept.push_back(ta == tb ? ta : static_cast<uint8_t>(kOther));
        differs = differs || ta != kept.back();
        a = t_cells->next[static_cast<size_t>(a)];
        b = t_cells->next[static_cast<size_t>(b)];
    }
    int32_t base = a;
    if (a != b) {
        if (!force && (PointersFrom(a) || PointersFrom(b))) return Joined::conflict;
        base = -1;
        // `into` knew nothing further down: only its words may have changed.
        if (a < 0 && !differs) return Joined::same;
    } else if (!differs) {
        return Joined::same;
    }
    into.top = base;
    for (auto tag = kept.rbegin(); tag != kept.rend(); ++tag) PutTag(into, *tag, 1);
    return Joined::changed;
}

const char* UnitName(const VMContext* context) { return context->name != nullptr ? context->name : "<unknown>"; }

// Releases the listed strings and values, from `from` bytes above sp up to
// `limit` (the frame's record, or less), clearing their bytes; a
// with-environment record among them is ended by its run-time length, and
// the items under it count from its end.
void ReleaseItems(uint8_t* sp, VMContext* context, const VMLeftover* items, int32_t count, int64_t from,
                  const uint8_t* limit = nullptr)
{
    if (limit == nullptr || limit > context->frameRecord) limit = context->frameRecord;
    uint8_t* base = sp;
    for (int32_t i = 0; i < count; ++i) {
        const VMLeftover& item = items[i];
        const int64_t held = limit - base;
        if (item.type == VM_LEFTOVER_RECORD) {
            if (item.offset + 8 > held) return;
            const int32_t bytes = VM_EndWithRecord(base + item.offset, limit);
            if (bytes < 0) return;
            base += item.offset + bytes;
            from = 0;
            continue;
        }
        const int32_t width = VM_StackWidth(item.type);
        if (item.offset < from || item.offset + width > held) continue;
        VM_DropItem(base + item.offset, item.type);
        std::memset(base + item.offset, 0, static_cast<size_t>(width));
    }
}

bool StackCodeOffset(uint32_t word, const uint8_t* operand, int32_t operandBytes, int32_t* offset, bool* instanceId);

// Releases the strings and values the check listed at the offset, from
// `from` bytes above sp up, clearing their bytes.
void ReleaseListed(uint8_t* sp, VMContext* context, int32_t at, int64_t from)
{
    int32_t count = 0;
    const VMLeftover* items = VMBuffer_Leftovers(context->buffer, at, &count);
    ReleaseItems(sp, context, items, count, from);
}

// The same for the running instruction.
void ReleaseLeftovers(uint8_t* sp, VMContext* context) { ReleaseListed(sp, context, context->instructionPc, 0); }

// A read past the frame is told as such first, holders an instance code
// from the stack names among it.
VM_HANDLER(VM_UnprovenItemHandler)
{
    // Every road here ends the run, the stack's own error included, before
    // the instruction took anything: what the stack is known to hold goes
    // with the run (or, inside a try, what lies over the try's place).
    context->untaken = true;
    const int32_t operandBytes = std::min(VM_InstructionSize(word), context->codeSize - context->instructionPc) - 4;
    if (!VM_StackHolds(context, sp, VM_StackEffect(word, operand, operandBytes).reads)) return sp;
    int32_t offset = 0;
    bool instanceId = false;
    if (StackCodeOffset(word, operand, operandBytes, &offset, &instanceId)) {
        const int32_t code = Int32_WrapAdd(VM_Peek<int32_t>(sp + offset), instanceId ? VM_INSTANCE_ID_BASE : 0);
        int64_t beyond = VM_Slot(word) == VM_SLOT_PUSH_ENV ? (code == -9 ? 16 : 0) : HolderBytes(code);
        const uint32_t t2 = VM_Type2(word);
        if (VM_Slot(word) == VM_SLOT_POP && VM_Type1(word) == VM_TYPE_VARIABLE && beyond > 0)
            beyond += t2 == VM_TYPE_DELETE || t2 == VM_TYPE_UNDEFINED ? 0 : VM_StackWidth(t2);
        if (!VM_StackHolds(context, sp + offset + 4, beyond)) return sp;
    }
    VM_Error(context, "Bytecode of %s at %d cannot run: instruction %08x reads an item its stack is not known to hold",
             UnitName(context), context->instructionPc, word);
    return sp;
}

// The instance code the instruction takes from the stack, with the bytes
// before it; false when it takes none.
bool StackCodeOffset(uint32_t word, const uint8_t* operand, int32_t operandBytes, int32_t* offset, bool* instanceId)
{
    const uint32_t slot = VM_Slot(word);
    *instanceId = false;
    if (slot == VM_SLOT_PUSH_ENV) {
        *offset = 0;
        return (word & (1u << 23)) == 0;
    }
    const uint32_t t1 = VM_Type1(word);
    const bool variable = slot == VM_SLOT_PUSH ? t1 == VM_TYPE_VARIABLE
                          : slot == VM_SLOT_POP ? t1 == VM_TYPE_VARIABLE || t1 == VM_TYPE_INT32
                                                : false;
    if (!variable || !VM_HasOperand(word) || operandBytes < 4) return false;
    uint32_t reference;
    std::memcpy(&reference, operand, 4);
    if ((reference & VM_VARREF_IMMEDIATE_TARGET) != 0) return false;
    const bool push = slot == VM_SLOT_PUSH;
    const bool noIndex = (reference & VM_VARREF_NO_INDEX) != 0;
    *offset = !noIndex || (push && (reference & VM_VARREF_LENIENT) != 0) ? 4 : 0;
    if (!push && VM_Type1(word) == VM_TYPE_INT32) {
        const uint32_t t2 = VM_Type2(word);
        *offset += t2 == VM_TYPE_DELETE || t2 == VM_TYPE_UNDEFINED ? 0 : VM_StackWidth(t2);
    }
    *instanceId = (reference & VM_VARREF_INSTANCE_ID) != 0;
    return true;
}

// An instruction whose instance code comes from the stack, for the codes
// the walk could not prove the items of: the run checks the code first.
template <uint32_t Allowed>
VM_HANDLER(VM_HolderCheck)
{
    int32_t offset = 0;
    bool instanceId = false;
    const int32_t operandBytes = std::min(VM_InstructionSize(word), context->codeSize - context->instructionPc) - 4;
    if (StackCodeOffset(word, operand, operandBytes, &offset, &instanceId)) {
        if (!VM_StackHolds(context, sp, offset + 4)) return sp;
        const int32_t code = Int32_WrapAdd(VM_Peek<int32_t>(sp + offset), instanceId ? VM_INSTANCE_ID_BASE : 0);
        const uint32_t bit = code == -9 ? kAllowStruct : code == -10 ? kAllowContainer : kAllowPlain;
        if ((Allowed & bit) == 0) {
            // It took nothing: what the stack is known to hold goes with the run.
            context->untaken = true;
            VM_Error(context, "Bytecode of %s at %d cannot run: instance code %d names items its stack is not known to hold",
                     UnitName(context), context->instructionPc, code);
            return sp;
        }
    }
    return VM_CheckedHandler(word, sp, operand, context);
}

// A ret or exit that leaves known strings or values on the stack releases
// them before the frame goes.
VM_HANDLER(VM_ReleasingEnd)
{
    ReleaseLeftovers(sp, context);
    return VM_CheckedHandler(word, sp, operand, context);
}

const VMHandler kHolderChecks[8] = {
    VM_HolderCheck<0>, VM_HolderCheck<1>, VM_HolderCheck<2>, VM_HolderCheck<3>,
    VM_HolderCheck<4>, VM_HolderCheck<5>, VM_HolderCheck<6>, VM_HolderCheck<7>,
};

// The instruction at the offset: for a planted breakpoint, the one it stands
// in for, which the break runs with its operand; `planted` says which.
uint32_t InstructionAt(const uint8_t* code, int32_t at, bool* planted = nullptr)
{
    uint32_t word;
    std::memcpy(&word, code + at, 4);
    const Breakpoint* record = VM_OpcodeByte(word) == VM_OP_EXTENDED && (word & 0xffff) == VM_EXT_BREAK
                                   ? Breakpoint_Find(reinterpret_cast<uint64_t>(code + at))
                                   : nullptr;
    if (planted != nullptr) *planted = record != nullptr;
    return record != nullptr ? record->savedWord : word;
}

// The state before each instruction, from the entries, over t_cells; and in
// `end` the state of the paths that run past the last instruction (or
// branch to the end), which leave the unit without a return. An
// instruction whose edge leads where the walk would have to forget a
// string or a value, of its own stack or of the others that lead there, is
// marked in `cut`: it stops the run instead, and its edges count no more.
// A walk for more entries starts from the states and cuts of the last one
// (`states`, `end` and `cut` as they were left; empty before the first):
// frames may be running at any place it reached, on any edge it let them
// take. So each such place keeps what it had and only weakens with what the
// new entries bring; what it cut stays cut; and an edge from an instruction
// it let run is never cut now, but joined as an entry is.
void Walk(const uint8_t* code, int32_t size, const int32_t* index, int32_t count, const int32_t* offsets,
          const VMEntry* entries, int32_t entryCount, std::vector<State>* walked, State* end, std::vector<uint8_t>* cut)
{
    std::vector<State>& states = *walked;
    std::vector<uint8_t> ran(static_cast<size_t>(count), 0);
    std::vector<int32_t> visits(static_cast<size_t>(count), 0);
    std::vector<int32_t> work;
    if (states.size() != static_cast<size_t>(count) || cut->size() != static_cast<size_t>(count)) {
        states.assign(static_cast<size_t>(count), State{});
        cut->assign(static_cast<size_t>(count), 0);
        *end = State{};
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!states[static_cast<size_t>(i)].reached) continue;
        if ((*cut)[static_cast<size_t>(i)] == 0) ran[static_cast<size_t>(i)] = 1;
        work.push_back(i);
    }
    // `from` is the instruction the edge leaves, -1 for an entry.
    const auto reach = [&](int32_t offset, const State& state, int32_t from) {
        const bool force = from < 0 || ran[static_cast<size_t>(from)] != 0;
        const auto conflict = [&] {
            if (!force) (*cut)[static_cast<size_t>(from)] = 1;
        };
        if (offset == size) {
            if (Join(*end, state, force) == Joined::conflict) conflict();
            return;
        }
        if (offset < 0 || offset > size || (offset & 3) != 0) return;
        const int32_t i = index[offset / 4];
        if (i < 0) return;
        State joined = states[static_cast<size_t>(i)];
        const Joined result = Join(joined, state, force);
        if (result == Joined::conflict) conflict();
        if (result != Joined::changed) return;
        // A place whose items keep shrinking is taken to know none, unless
        // that would forget a string or a value.
        if (++visits[static_cast<size_t>(i)] > kVisitsBeforeForgetting) {
            if (!force && PointersFrom(joined.top)) {
                conflict();
                return;
            }
            joined.top = -1;
        }
        states[static_cast<size_t>(i)] = joined;
        work.push_back(i);
    };
    // A handler's entry is one more edge from the call that began its try,
    // when that is a call (whose result's place the thrown value takes).
    std::vector<std::pair<int32_t, int32_t>> handlerEdges;
    for (int32_t e = 0; e < entryCount; ++e) {
        const int32_t hook = entries[e].hookPc;
        if (hook >= 0 && hook < size && (hook & 3) == 0 && index[hook / 4] >= 0) {
            const uint32_t word = InstructionAt(code, hook);
            if (VM_Slot(word) == VM_SLOT_CALL) {
                handlerEdges.emplace_back(index[hook / 4], entries[e].offset);
                continue;
            }
        }
        State entry;
        // The run's own entry starts on the frame's empty stack.
        if (e == 0 && entries[e].depth == 0 && !entries[e].valueOnTop && entries[e].hookPc == -1)
            PutTag(entry, kBottom, 1);
        if (entries[e].valueOnTop) Put(entry, VM_TYPE_VARIABLE);
        reach(entries[e].offset, entry, -1);
    }
    while (!work.empty()) {
        const int32_t i = work.back();
        work.pop_back();
        if ((*cut)[static_cast<size_t>(i)] != 0) continue;
        const int32_t at = offsets[i];
        bool planted = false;
        const uint32_t word = InstructionAt(code, at, &planted);
        // One that the code's end cuts off stops the run before it runs, and
        // one the check refuses stops it there (unless a breakpoint planted
        // over it runs it measured): no edge leaves either (a branch back to
        // itself would blur what its own stack is known to hold).
        if (at + VM_InstructionSize(word) > size) continue;
        const int32_t operandBytes = VM_InstructionSize(word) - 4;
        const VMStackEffect effect = VM_StackEffect(word, code + at + 4, operandBytes);
        // Nor does one whose reads the stack is known not to hold: the depth
        // check, which counts no more than the stack holds, measures it and
        // stops the run there (its branch back would blur the stack it came from).
        if (Short(states[static_cast<size_t>(i)], effect.reads)) continue;
        State after = states[static_cast<size_t>(i)];
        const Verdict verdict = Step(word, code + at + 4, operandBytes, after);
        if ((verdict.refused && !planted) || verdict.stops) continue;
        if (effect.unknownAfter) {
            if (PointersFrom(after.top) && ran[static_cast<size_t>(i)] == 0) {
                (*cut)[static_cast<size_t>(i)] = 1;
                continue;
            }
            after.top = -1;
        }
        if (effect.flows) reach(at + VM_InstructionSize(word), after, i);
        if (effect.branches)
            reach(VM_BranchTarget(word, at), verdict.branchKeepsIn ? states[static_cast<size_t>(i)] : after, i);
        // A try's handler is entered by the throw, which nothing can stop.
        for (const auto& edge : handlerEdges)
            if (edge.first == i) reach(edge.second, after, -1);
    }
}

}  // namespace

struct VMWalkMemory {
    vm_items::Cells cells;
    std::vector<vm_items::State> states;
    vm_items::State end;
    std::vector<uint8_t> cut;
};

VMWalkMemory* VM_NewWalkMemory() { return new VMWalkMemory(); }
void VM_FreeWalkMemory(VMWalkMemory* memory) { delete memory; }

bool VM_ChecksItems(VMHandler handler)
{
    if (handler == VM_UnprovenItemHandler || handler == VM_ReleasingEnd) return true;
    for (VMHandler check : kHolderChecks)
        if (handler == check) return true;
    return false;
}

void VM_VerifyTypes(const uint8_t* code, int32_t size, const int32_t* index, int32_t count, const int32_t* offsets,
                    const VMEntry* entries, int32_t entryCount, VMHandler* handlers,
                    std::vector<VMLeftover>* leftovers, bool* endHoldsValue, VMWalkMemory* memory)
{
    leftovers->clear();
    t_cells = &memory->cells;
    Walk(code, size, index, count, offsets, entries, entryCount, &memory->states, &memory->end, &memory->cut);
    const std::vector<State>& states = memory->states;
    const std::vector<uint8_t>& cut = memory->cut;
    const State& end = memory->end;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = offsets[i];
        bool planted = false;
        const uint32_t word = InstructionAt(code, at, &planted);
        const int32_t operandBytes = std::min(VM_InstructionSize(word), size - at) - 4;
        // What no entry reaches runs only after a new entry checks it again;
        // a planted breakpoint keeps its handler, and runs its instruction
        // measured.
        if (!states[static_cast<size_t>(i)].reached || planted) continue;
        State before = states[static_cast<size_t>(i)];
        const Verdict verdict = Step(word, code + at + 4, operandBytes, before);
        if (verdict.refused || cut[static_cast<size_t>(i)] != 0) {
            handlers[i] = VM_UnprovenItemHandler;
        } else if (verdict.dynamic) {
            handlers[i] = kHolderChecks[verdict.allowed & 7];
        } else if (VM_Slot(word) == VM_SLOT_RET || VM_Slot(word) == VM_SLOT_EXIT) {
            const size_t before = leftovers->size();
            const uint32_t t1 = VM_Type1(word);
            const bool returned = VM_Slot(word) == VM_SLOT_RET && t1 <= VM_TYPE_DEBUG_STRING;
            Leftovers(states[static_cast<size_t>(i)], at, returned ? VM_StackWidth(t1) : 0, leftovers);
            if (leftovers->size() > before) handlers[i] = VM_ReleasingEnd;
        }
    }
    // Running past the end leaves what the stack holds there: its result is
    // taken only from a whole value known to lie on top.
    *endHoldsValue = end.reached && Holds(end, 0, VM_TYPE_VARIABLE);
    if (end.reached) Leftovers(end, size, 0, leftovers);
    t_cells = nullptr;
}

void VM_ItemsAt(const VMWalkMemory* memory, int32_t instruction, int32_t at, int64_t from,
                std::vector<VMLeftover>* items)
{
    items->clear();
    if (memory == nullptr || instruction < 0 || static_cast<size_t>(instruction) >= memory->states.size()) return;
    t_cells = const_cast<vm_items::Cells*>(&memory->cells);
    Leftovers(memory->states[static_cast<size_t>(instruction)], at, from, items);
    t_cells = nullptr;
}

void VM_ReleaseEndItems(VMContext* context, uint8_t* sp, int32_t from)
{
    ReleaseListed(sp, context, context->codeSize, from);
}

namespace {

// The bytes an instruction whose instance code comes from the stack takes
// for the code the stack holds (the walk's own count for that code); -1 for
// one that takes none.
int64_t TakenForCode(uint32_t word, const uint8_t* operand, int32_t operandBytes, const uint8_t* sp, int64_t held)
{
    int32_t offset = 0;
    bool instanceId = false;
    if (!StackCodeOffset(word, operand, operandBytes, &offset, &instanceId) || held < offset + 4) return -1;
    const int32_t code = Int32_WrapAdd(VM_Peek<int32_t>(sp + offset), instanceId ? VM_INSTANCE_ID_BASE : 0);
    if (VM_Slot(word) == VM_SLOT_PUSH_ENV) return 4 + (code == -9 ? 16 : 0);
    int64_t taken = offset + 4 + HolderBytes(code);
    const uint32_t t2 = VM_Type2(word);
    if (VM_Slot(word) == VM_SLOT_POP && VM_Type1(word) == VM_TYPE_VARIABLE)
        taken += t2 == VM_TYPE_DELETE || t2 == VM_TYPE_UNDEFINED ? 0 : VM_StackWidth(t2);
    return taken;
}

}  // namespace

namespace {

void ReleaseKnown(VMContext* context, const uint8_t* frame, const uint8_t* limit)
{
    const int32_t at = context->instructionPc;
    if (context->buffer == nullptr || at < 0 || at + 4 > context->codeSize) return;
    // A planted breakpoint runs the instruction it stands in for; a break
    // word of the code's own stops the run before anything ran.
    const uint32_t word = InstructionAt(context->bytecode, at);
    const int32_t operandBytes = std::min(VM_InstructionSize(word), context->codeSize - at) - 4;
    const VMStackEffect effect = VM_StackEffect(word, context->bytecode + at + 4, operandBytes);
    // A refused instruction or holder check stopped the run before it took
    // anything, as an instruction the code's end cuts off, or one that cannot
    // run (a negative count, a missing operand), never started.
    const bool unrun = context->untaken || at + VM_InstructionSize(word) > context->codeSize || effect.reads == INT_MAX;
    // A call that entered its callee (or grew the stack) has moved the frame
    // and the published stack pointer; one that stopped before leaves what
    // lies under its arguments as it was.
    if (VM_Slot(word) == VM_SLOT_CALL && !unrun && context->frameRecord != frame) return;
    if (!unrun && (effect.pops >= (1 << 30) || effect.reads >= (1 << 30))) return;
    uint8_t* sp = context->stackPointer;
    const int64_t held = context->frameRecord - sp;
    // Nor did one whose reads the stack does not hold get past the stack's
    // measure. Otherwise what it only read is still the stack's: an index
    // check that fails on the item it looked at, or a dup whose stack cannot
    // grow, took nothing.
    // A pop of a value type it cannot take, and a with of a value that is no
    // object (the only error of its form), stop before they take anything.
    const bool failsUntaken = PopOfNoValue(word) || (VM_Slot(word) == VM_SLOT_PUSH_ENV && (word & (1u << 23)) != 0);
    int64_t taken = unrun || held < effect.reads || failsUntaken ? 0 : effect.pops;
    // Pops that hang on an instance code count for the one the stack holds.
    if (taken > 0) {
        const int64_t forCode = TakenForCode(word, context->bytecode + at + 4, operandBytes, sp, held);
        if (forCode >= 0 && forCode < taken) taken = forCode;
    }
    std::vector<VMLeftover> items;
    VMBuffer_ItemsAt(context->buffer, at, taken, &items);
    ReleaseItems(sp, context, items.data(), static_cast<int32_t>(items.size()), 0, limit);
}

}  // namespace

void VM_ReleaseKnownItems(VMContext* context, const uint8_t* frame) { ReleaseKnown(context, frame, nullptr); }

void VM_ReleaseItemsOverTry(VMContext* context, const uint8_t* frame, const uint8_t* stackPosition)
{
    // A throw from a frame the try's frame called, or after the stack grew,
    // left the items of another frame or at other addresses.
    if (context->frameRecord != frame || stackPosition <= context->stackPointer ||
        stackPosition > context->frameRecord)
        return;
    ReleaseKnown(context, frame, stackPosition);
}
