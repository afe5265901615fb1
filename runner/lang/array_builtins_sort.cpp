// array_sort: the built-in orders through the C library's sort over the
// elements themselves, a game comparator through a sort of its own.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/array_builtins_internal.h"
#include "runner/script/argument_getters.h"

std::deque<ArraySortContext> g_ArraySortContexts;

int ArraySort_CompareAscending(const void* a, const void* b)
{
    return RValue_Compare(static_cast<const RValue*>(a), static_cast<const RValue*>(b), g_MathEpsilon, false);
}

int ArraySort_CompareDescending(const void* a, const void* b) { return -ArraySort_CompareAscending(a, b); }

int32_t ArraySort_CompareUser(const RValue* a, const RValue* b)
{
    const ArraySortContext& context = g_ArraySortContexts.back();
    HeldValue answer;
    {
        CallArguments<2> arguments;
        arguments.Copy(0, a);
        arguments.Copy(1, b);
        Method_CallValueEx(context.self, context.other, answer.get(), context.function, 2, arguments.get());
    }
    return RValue_ToInt32(answer.get());
}

namespace {

// Pushes a comparator's context for one sort; it is popped however the sort ends.
class SortContextScope {
public:
    explicit SortContextScope(const ArraySortContext& context) { g_ArraySortContexts.push_back(context); }
    ~SortContextScope() { g_ArraySortContexts.pop_back(); }
    SortContextScope(const SortContextScope&) = delete;
    SortContextScope& operator=(const SortContextScope&) = delete;
};

// Counted copies of an array's elements, released however the scope ends.
class Snapshot {
public:
    explicit Snapshot(const RefArray* array) : m_values(static_cast<size_t>(array->m_length))
    {
        for (size_t i = 0; i < m_values.size(); ++i) RValue_CopyConstruct(&m_values[i], &array->m_pItems[i]);
    }
    ~Snapshot()
    {
        for (RValue& value : m_values) RValue_Release(&value);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    const RValue* At(size_t i) const { return &m_values[i]; }

private:
    std::vector<RValue> m_values;
};

// A heap sort of pointers by the top comparator: unstable like the platform's
// sort, it stays within the pointers whatever the comparator answers, and a
// script exception thrown by the comparator leaves through no C library frame.
void HeapSort(std::vector<const RValue*>& items)
{
    const int64_t n = static_cast<int64_t>(items.size());
    auto less = [&](int64_t i, int64_t j) { return ArraySort_CompareUser(items[i], items[j]) < 0; };
    auto siftDown = [&](int64_t root, int64_t end) {
        for (;;) {
            int64_t child = 2 * root + 1;
            if (child >= end) return;
            if (child + 1 < end && less(child, child + 1)) ++child;
            if (!less(root, child)) return;
            std::swap(items[root], items[child]);
            root = child;
        }
    };
    for (int64_t i = n / 2 - 1; i >= 0; --i) siftDown(i, n);
    for (int64_t end = n - 1; end > 0; --end) {
        std::swap(items[0], items[end]);
        siftDown(0, end);
    }
}

// The comparator may change the array while it is sorted, so the sort works
// on counted copies and writes the order back over what the array then holds.
void SortWithComparator(RefArray* array)
{
    if (array->m_length < 2) return;
    const Snapshot snapshot(array);
    std::vector<const RValue*> order(static_cast<size_t>(array->m_length));
    for (size_t i = 0; i < order.size(); ++i) order[i] = snapshot.At(i);
    HeapSort(order);
    const size_t kept = std::min(order.size(), static_cast<size_t>(array->m_length));
    GCContextScope context(array->m_pOwner);
    for (size_t i = 0; i < kept; ++i) RValue_Assign(&array->m_pItems[i], order[i]);
}

}  // namespace

void F_ArraySort(RValue& /*result*/, CInstance* self, CInstance* other, int32_t /*argc*/, RValue* args)
{
    RefArray* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    if (RValue_Kind(&args[1]) == VALUE_BOOL) {
        if (array->m_length > 1)
            std::qsort(array->m_pItems, static_cast<size_t>(array->m_length), sizeof(RValue),
                       RValue_ToBool(&args[1]) ? ArraySort_CompareAscending : ArraySort_CompareDescending);
        return;
    }
    ArrayCallback callback;
    if (!ArrayCallback_FromArgument(&callback, self, other, args, 1)) return;
    const SortContextScope scope({callback.function, callback.self, callback.other});
    SortWithComparator(array);
}
