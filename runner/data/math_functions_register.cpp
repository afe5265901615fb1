// The maths group's registration list. A row's index is its position in the
// built-in table, so the order below is part of what game code sees (through
// method_get_index and is_callable): the type, array and weak-reference rows
// are registered by their own lists, in their places among these.
#include <cstdint>

#include "runner/lang/array_builtins.h"
#include "runner/lang/string_builtins.h"
#include "runner/lang/type_builtins.h"
#include "runner/data/math_functions.h"
#include "runner/script/builtin_table.h"

namespace {

// One row of the list, with its fields in the order Builtin_Register takes them. Where a row
// stands in kRows decides its index, so a row put between "abs" (position 8) and "round" (position
// 9) would move "round" and everything behind it up by one. Even a row added at the very end
// shifts the weak-reference rows, which are registered after the list.
struct MathRow {
    // The name game code uses. A second spelling is a row of its own with its own index:
    // "randomize" and "randomise" stand at positions 6 and 7 and both run F_Randomise. The names
    // are string literals, so the pointers stay valid for the whole run.
    const char* name;
    // Rows that share a routine hold the same pointer, so the routine cannot tell from it which
    // name was called.
    BuiltinRoutine routine;
    // The declared count, which can be lower than what the routine accepts; look at the routine
    // before relying on it.
    int32_t argumentCount;  // -1: any number; the table does not check it
    // True only for "clamp" and "lerp".
    bool flag;              // passed to the table, which keeps nothing of it
};

// From random to angle_difference. Several names share a routine.
constexpr MathRow kRows[] = {
    {"random", F_Random, 1, false},
    {"random_range", F_RandomRange, 2, false},
    {"irandom", F_IRandom, 1, false},
    {"irandom_range", F_IRandomRange, 2, false},
    {"random_set_seed", F_RandomSetSeed, 1, false},
    {"random_get_seed", F_RandomGetSeed, 0, false},
    {"randomize", F_Randomise, 0, false},
    {"randomise", F_Randomise, 0, false},
    {"abs", F_Abs, 1, false},
    {"round", F_Round, 1, false},
    {"floor", F_Floor, 1, false},
    {"ceil", F_Ceil, 1, false},
    {"sign", F_Sign, 1, false},
    {"frac", F_Frac, 1, false},
    {"sqrt", F_Sqrt, 1, false},
    {"sqr", F_Sqr, 1, false},
    {"exp", F_Exp, 1, false},
    {"ln", F_Ln, 1, false},
    {"log2", F_Log2, 1, false},
    {"log10", F_Log10, 1, false},
    {"sin", F_Sin, 1, false},
    {"cos", F_Cos, 1, false},
    {"tan", F_Tan, 1, false},
    {"arcsin", F_ArcSin, 1, false},
    {"arccos", F_ArcCos, 1, false},
    {"arctan", F_ArcTan, 1, false},
    {"arctan2", F_ArcTan2, 2, false},
    {"dsin", F_DSin, 1, false},
    {"dcos", F_DCos, 1, false},
    {"dtan", F_DTan, 1, false},
    {"darcsin", F_DArcSin, 1, false},
    {"darccos", F_DArcCos, 1, false},
    {"darctan", F_DArcTan, 1, false},
    {"darctan2", F_DArcTan2, 2, false},
    {"degtorad", F_DegToRad, 1, false},
    {"radtodeg", F_RadToDeg, 1, false},
    {"power", F_Power, 2, false},
    {"logn", F_LogN, 2, false},
    {"min", F_Min, -1, false},
    {"max", F_Max, -1, false},
    {"mean", F_Mean, -1, false},
    {"median", F_Median, -1, false},
    {"choose", F_Choose, -1, false},
    {"clamp", F_Clamp, 3, true},
    {"lerp", F_Lerp, 3, true},
    {"real", F_Real, 1, false},
    {"bool", F_Bool, 1, false},
    {"string", F_String, -1, false},
    {"int64", F_Int64, 1, false},
    {"ptr", F_Ptr, 1, false},
    {"handle_parse", F_HandleParse, 1, false},
    {"string_format", F_StringFormat, 3, false},
    {"chr", F_Chr, 1, false},
    {"ansi_char", F_AnsiChar, 1, false},
    {"ord", F_Ord, 1, false},
    {"string_length", F_StringLength, 1, false},
    {"string_pos", F_StringPos, 2, false},
    {"string_pos_ext", F_StringPosExt, 3, false},
    {"string_last_pos", F_StringLastPos, 2, false},
    {"string_last_pos_ext", F_StringLastPosExt, 3, false},
    {"string_copy", F_StringCopy, 3, false},
    {"string_char_at", F_StringCharAt, 2, false},
    {"string_ord_at", F_StringOrdAt, 2, false},
    {"string_byte_length", F_StringByteLength, 1, false},
    {"string_byte_at", F_StringByteAt, 2, false},
    {"string_set_byte_at", F_StringSetByteAt, 3, false},
    {"string_delete", F_StringDelete, 3, false},
    {"string_insert", F_StringInsert, 3, false},
    {"string_lower", F_StringLower, 1, false},
    {"string_upper", F_StringUpper, 1, false},
    {"string_repeat", F_StringRepeat, 2, false},
    {"string_letters", F_StringLetters, 1, false},
    {"string_digits", F_StringDigits, 1, false},
    {"string_lettersdigits", F_StringLettersDigits, 1, false},
    {"string_replace", F_StringReplace, 3, false},
    {"string_replace_all", F_StringReplaceAll, 3, false},
    {"string_count", F_StringCount, 2, false},
    {"string_hash_to_newline", F_StringHashToNewline, 1, false},
    {"string_ext", F_StringExt, 2, false},
    // The trims also take a second argument, the set of substrings to trim.
    {"string_trim_start", F_StringTrimStart, 1, false},
    {"string_trim_end", F_StringTrimEnd, 1, false},
    {"string_trim", F_StringTrim, 1, false},
    {"string_starts_with", F_StringStartsWith, 2, false},
    {"string_ends_with", F_StringEndsWith, 2, false},
    {"string_split", F_StringSplit, -1, false},
    {"string_split_ext", F_StringSplitExt, -1, false},
    {"string_join", F_StringJoin, -1, false},
    {"string_join_ext", F_StringJoinExt, -1, false},
    {"string_concat", F_StringConcat, -1, false},
    {"string_concat_ext", F_StringConcatExt, -1, false},
    {"string_foreach", F_StringForeach, -1, false},
    {"point_distance", F_PointDistance, 4, false},
    {"point_direction", F_PointDirection, 4, false},
    {"lengthdir_x", F_LengthDirX, 2, false},
    {"lengthdir_y", F_LengthDirY, 2, false},
    {"point_distance_3d", F_PointDistance3D, 6, false},
    {"dot_product", F_DotProduct, 4, false},
    {"dot_product_normalised", F_DotProductNormalised, 4, false},
    {"dot_product_normalized", F_DotProductNormalised, 4, false},
    {"dot_product_3d", F_DotProduct3D, 6, false},
    {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6, false},
    {"dot_product_3d_normalized", F_DotProduct3DNormalised, 6, false},
    {"math_set_epsilon", F_MathSetEpsilon, 1, false},
    {"math_get_epsilon", F_MathGetEpsilon, 0, false},
    // Declared with one argument although it takes two.
    {"angle_difference", F_AngleDifference, 1, false},
};

}  // namespace

// Registers the whole group as one run of rows, and the order of the four steps is as binding as
// the order within kRows. If 100 rows stood in the table before "random", it would get index 100
// and "abs" 108. A change in the number of type or array rows therefore moves every row registered
// below them.
void Function_Math_RegisterAll()
{
    // Comes first, so the number of rows it adds is part of the index of each maths row.
    TypeBuiltins_RegisterTypesAndMethods();  // is_bool ... is_instanceof
    // Has to stay between the types and the maths rows; swapping it with either would renumber
    // both groups unless they were equally long.
    Array_RegisterBuiltins();                // array_length ... "@@array_set_owner@@"
    // Walks kRows from front to back, so the order in the source is the order in the table.
    // Sorting or grouping the rows for looks would change the indices game code sees.
    for (const MathRow& row : kRows) Builtin_Register(row.name, row.routine, row.argumentCount, row.flag);
    // Kept apart from the other type rows because of its place: moved up beside the first call,
    // its three rows would raise the index of every array and maths row by three.
    TypeBuiltins_RegisterWeakRefs();  // weak_ref_create, weak_ref_alive, weak_ref_any_alive
}
