// What the array built-in files share: the routines the built-in registry
// names, new result arrays, raw storage changes, the owner swap of in-place
// writes, and the calls of game functions over a range.
#pragma once

#include <cstdint>
#include <deque>

#include "runner/core/routines.h"
#include "runner/core/value/held_value.h"
#include "runner/core/value/value.h"
#include "runner/lang/array_builtins.h"

class OVObjectBase;

using ArrayBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Creating, growing and shrinking.
ArrayBuiltin F_ArrayCreate, F_ArrayCreateExt, F_ArrayCopy, F_ArrayDelete, F_ArrayInsert, F_ArrayPush, F_ArrayPop,
    F_ArrayShift, F_ArrayResize;
// Lengths, single elements, comparison of whole arrays, the owner tag.
ArrayBuiltin F_ArrayLength, F_ArrayLength2D, F_ArrayHeight2D, F_ArrayFirst, F_ArrayLast, F_ArrayGet, F_ArrayGet2D,
    F_ArraySet, F_ArraySetPre, F_ArraySetPost, F_ArraySet2D, F_ArraySet2DPre, F_ArraySet2DPost, F_ArrayEquals,
    F_ArraySetOwner;
// Search.
ArrayBuiltin F_ArrayGetIndex, F_ArrayContains, F_ArrayContainsExt;
// Game functions over a range.
ArrayBuiltin F_ArrayForeach, F_ArrayMap, F_ArrayMapExt, F_ArrayFilter, F_ArrayFilterExt, F_ArrayFindIndex, F_ArrayAny,
    F_ArrayAll, F_ArrayCopyWhile, F_ArrayReduce;
// Rearranging one array and combining several.
ArrayBuiltin F_ArrayReverse, F_ArrayReverseExt, F_ArrayShuffle, F_ArrayShuffleExt, F_ArrayUnique, F_ArrayUniqueExt,
    F_ArrayConcat, F_ArrayUnion, F_ArrayIntersection;
ArrayBuiltin F_ArraySort;

// The comparator of the innermost array_sort with a game function; a
// comparator that sorts pushes its own.
struct ArraySortContext {
    const RValue* function;  // the argument as passed: it outlives the sort
    OVObjectBase* self;
    OVObjectBase* other;
};
extern std::deque<ArraySortContext> g_ArraySortContexts;

// The built-in orders, over the elements themselves; a pair that does not
// compare sorts first ascending and last descending.
int ArraySort_CompareAscending(const void* a, const void* b);
int ArraySort_CompareDescending(const void* a, const void* b);
// The top context's function called with counted copies of a and b, its
// answer truncated to an integer.
int32_t ArraySort_CompareUser(const RValue* a, const RValue* b);

inline OVObjectBase* ArrayBuiltins_Object(CInstance* instance) { return reinterpret_cast<OVObjectBase*>(instance); }

// The result becomes a new array of length elements, each the real 0.
RefArray* ArrayBuiltins_NewResult(RValue& result, int32_t length);

// Sets the storage to length elements without releasing anything: kept
// elements stay, added ones read as the real 0.
void ArrayStorage_SetLength(RefArray* array, int32_t length);
// Grows a mutable array so that index lies within it, before a write that
// would otherwise grow it element by element.
void ArrayStorage_Reserve(RefArray* array, int32_t index);
// A counted copy of the value into element i (within the length).
void ArrayBuiltins_Store(RefArray* array, int32_t i, const RValue* value);

// The value itself, or the value a pointer value (kind 3) points at.
RValue* ArrayBuiltins_Follow(RValue* value);

// Writes by the value-level element assignment run with the array's own tag
// as the current owner, so that the write changes the record itself.
class ArrayOwnerSwap {
public:
    explicit ArrayOwnerSwap(const RefArray* array);
    ~ArrayOwnerSwap();
    ArrayOwnerSwap(const ArrayOwnerSwap&) = delete;
    ArrayOwnerSwap& operator=(const ArrayOwnerSwap&) = delete;

private:
    uint64_t m_saved;
};

// A game function called back with the calling built-in's self and other.
struct ArrayCallback {
    OVObjectBase* self;
    OVObjectBase* other;
    const RValue* function;

    // out is initialised. False when a bytecode handler took a script
    // exception, after which the built-in must return at once.
    bool Call(RValue* out, int32_t argc, RValue* args) const;
};

// Takes the function from args[index]; false, reported, when it names nothing callable.
bool ArrayCallback_FromArgument(ArrayCallback* callback, CInstance* self, CInstance* other, RValue* args,
                                int32_t index);

// Arguments of one call, owned by the call: a callee may overwrite them.
template <int32_t N>
class CallArguments {
public:
    CallArguments()
    {
        for (RValue& value : m_values) RValue_InitUndefined(&value);
    }
    ~CallArguments()
    {
        for (RValue& value : m_values) RValue_Release(&value);
    }
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;

    void Copy(int32_t i, const RValue* value) { RValue_CopyConstruct(&m_values[i], value); }
    void Real(int32_t i, double real) { RValue_InitReal(&m_values[i], real); }
    RValue* get() { return m_values; }

private:
    RValue m_values[N];
};

// Calls the function as function(element, index) for each position of the
// range, in walk order. The range was fixed before the first call: a
// position that an earlier call has cut off the array is skipped. visit
// (position, the element as it was before the call, the call's result)
// answers whether the walk goes on.
template <typename Visit>
void ArrayCallback_Walk(const ArrayCallback& callback, const RefArray* array, const ArrayRange& range, Visit&& visit)
{
    for (int32_t k = 0; k < range.count; ++k) {
        const int32_t position = range.Position(k);
        if (position >= array->m_length) continue;
        HeldValue element(&array->m_pItems[position]);
        HeldValue answer;
        bool goOn;
        {
            CallArguments<2> arguments;
            arguments.Copy(0, element.get());
            arguments.Real(1, position);
            goOn = callback.Call(answer.get(), 2, arguments.get());
        }
        if (!visit(position, element.get(), answer.get()) || !goOn) return;
    }
}
