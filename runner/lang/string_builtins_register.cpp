/*
 * Binds the names of the string built-ins to the functions that carry them out, in three groups
 * that can be registered independently of one another. The last number of an entry is its argument
 * count, and -1 marks a variable one. Functions that take their arguments without looking at argc,
 * such as the searches and replacements, rely on that number matching what they read. The
 * splitting, joining and callback functions are entered with -1 and test argc themselves.
 */
#include "runner/lang/string_builtins.h"
#include "runner/script/builtin_table.h"

void StringBuiltins_RegisterPositions()
{
    Builtin_Register("string_length", F_StringLength, 1);
    Builtin_Register("string_byte_length", F_StringByteLength, 1);
    Builtin_Register("string_byte_at", F_StringByteAt, 2);
    Builtin_Register("string_set_byte_at", F_StringSetByteAt, 3);
    Builtin_Register("string_char_at", F_StringCharAt, 2);
    Builtin_Register("string_ord_at", F_StringOrdAt, 2);
    Builtin_Register("string_copy", F_StringCopy, 3);
    Builtin_Register("string_delete", F_StringDelete, 3);
    Builtin_Register("string_insert", F_StringInsert, 3);
    // Argument order differs within this group: string_count and the string_pos family take the
    // substring first, while the prefix, suffix and replace built-ins take the text first.
    Builtin_Register("string_count", F_StringCount, 2);
    Builtin_Register("string_pos", F_StringPos, 2);
    Builtin_Register("string_pos_ext", F_StringPosExt, 3);
    Builtin_Register("string_last_pos", F_StringLastPos, 2);
    Builtin_Register("string_last_pos_ext", F_StringLastPosExt, 3);
    Builtin_Register("string_starts_with", F_StringStartsWith, 2);
    Builtin_Register("string_ends_with", F_StringEndsWith, 2);
    Builtin_Register("string_replace", F_StringReplace, 3);
    Builtin_Register("string_replace_all", F_StringReplaceAll, 3);
    Builtin_Register("string_repeat", F_StringRepeat, 2);
    Builtin_Register("string_hash_to_newline", F_StringHashToNewline, 1);
    Builtin_Register("string_format", F_StringFormat, 3);
    // Position and count are optional here, and a call without a method does nothing.
    Builtin_Register("string_foreach", F_StringForeach, -1);
}

void StringBuiltins_RegisterText()
{
    Builtin_Register("string", F_String, -1);
    Builtin_Register("string_ext", F_StringExt, 2);
}

void StringBuiltins_RegisterJoinSplit()
{
    // Without arguments string_concat reports an error, whereas string_join given fewer than two
    // returns an empty string.
    Builtin_Register("string_concat", F_StringConcat, -1);
    Builtin_Register("string_concat_ext", F_StringConcatExt, -1);
    Builtin_Register("string_join", F_StringJoin, -1);
    Builtin_Register("string_join_ext", F_StringJoinExt, -1);
    Builtin_Register("string_split", F_StringSplit, -1);
    Builtin_Register("string_split_ext", F_StringSplitExt, -1);
    // The trims also take a second argument, the set of substrings to trim.
    Builtin_Register("string_trim", F_StringTrim, 1);
    Builtin_Register("string_trim_start", F_StringTrimStart, 1);
    Builtin_Register("string_trim_end", F_StringTrimEnd, 1);
    Builtin_Register("string_upper", F_StringUpper, 1);
    Builtin_Register("string_lower", F_StringLower, 1);
    Builtin_Register("string_letters", F_StringLetters, 1);
    Builtin_Register("string_digits", F_StringDigits, 1);
    Builtin_Register("string_lettersdigits", F_StringLettersDigits, 1);
}
