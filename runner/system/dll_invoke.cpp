/*
 * Turns an argument list known only at run time into an ordinary typed call. Mixed picks a text or
 * a number for each position and adds it to its parameter pack, while NumbersAny searches for the
 * fixed count that fits. Both end in Call, whose function type is built from the argument types
 * gathered on the way.
 */
#include "runner/system/dll_invoke.h"

#include <cstring>
#include <utility>

namespace dll_invoke {

template <typename R, typename... A>
R Call(void* routine, A... arguments)
{
    // The types deduced here decide how the arguments are passed, so they have to agree with the
    // routine's real signature; nothing checks it.
    R (*function)(A...) = nullptr;
    std::memcpy(&function, &routine, sizeof(function));
    return function(arguments...);
}

// One instantiation per shape: 31 argument shapes for each result kind.
template <typename R, typename... Done>
R Mixed(void* routine, int32_t k, int32_t count, const uint32_t* flags, const double* numbers,
        const char* const* texts, Done... done)
{
    // Ends the template recursion at four arguments; with a plain if the compiler would go on
    // instantiating longer packs.
    if constexpr (sizeof...(Done) == 4) {
        return Call<R>(routine, done...);
    } else {
        if (k >= count) return Call<R>(routine, done...);
        // With count 2 and flags 1, 0 the pack grows to texts[0], then numbers[1], and the routine
        // is called as R(const char*, double).
        if (flags[k] != 0) return Mixed<R>(routine, k + 1, count, flags, numbers, texts, done..., texts[k]);
        return Mixed<R>(routine, k + 1, count, flags, numbers, texts, done..., numbers[k]);
    }
}

template <typename R, size_t... I>
R Numbers(void* routine, const double* numbers, std::index_sequence<I...>)
{
    return Call<R>(routine, numbers[I]...);
}

template <typename R, size_t N>
bool NumbersIf(int32_t count, void* routine, const double* numbers, R* out)
{
    if (count != static_cast<int32_t>(N)) return false;
    *out = Numbers<R>(routine, numbers, std::make_index_sequence<N>{});
    return true;
}

template <typename R>
bool NumbersAny(int32_t count, void* routine, const double* numbers, R* out)
{
    // The || chain stops at the first count that matches, so the routine runs at most once. With
    // no match *out is left untouched.
    return NumbersIf<R, 5>(count, routine, numbers, out) || NumbersIf<R, 6>(count, routine, numbers, out) ||
           NumbersIf<R, 7>(count, routine, numbers, out) || NumbersIf<R, 8>(count, routine, numbers, out) ||
           NumbersIf<R, 9>(count, routine, numbers, out) || NumbersIf<R, 10>(count, routine, numbers, out) ||
           NumbersIf<R, 11>(count, routine, numbers, out) || NumbersIf<R, 12>(count, routine, numbers, out) ||
           NumbersIf<R, 13>(count, routine, numbers, out) || NumbersIf<R, 14>(count, routine, numbers, out) ||
           NumbersIf<R, 15>(count, routine, numbers, out) || NumbersIf<R, 16>(count, routine, numbers, out);
}

}  // namespace dll_invoke

DllResult DLL_InvokeMixed(void* routine, int32_t count, const uint32_t* flags, const double* numbers,
                          const char* const* texts, bool textResult)
{
    DllResult result;
    // A refused call returns the defaults, number 0 and a null text.
    if (routine == nullptr || count < 0 || count > 4) return result;
    if (textResult)
        result.text = dll_invoke::Mixed<const char*>(routine, 0, count, flags, numbers, texts);
    else
        result.number = dll_invoke::Mixed<double>(routine, 0, count, flags, numbers, texts);
    return result;
}

DllResult DLL_InvokeNumbers(void* routine, int32_t count, const double* numbers, bool textResult)
{
    DllResult result;
    if (routine == nullptr) return result;
    if (textResult)
        dll_invoke::NumbersAny<const char*>(count, routine, numbers, &result.text);
    else
        dll_invoke::NumbersAny<double>(count, routine, numbers, &result.number);
    return result;
}
