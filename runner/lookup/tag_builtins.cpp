/*
 * Script calls that edit or query asset tags are handled here by turning their arguments into an
 * asset key and stored tag texts, then handing both to the tag store. Each entry point puts its
 * failure answer, a real 0 or an empty array, into the result first, so any early return leaves a
 * valid value. The argument count is checked next, because the parsers index the argument array
 * without checking it themselves. Queries by tag run the other way: the store calls back with each
 * matching key, which is unpacked into a name or a reference.
 */
#include "runner/lookup/tag_builtins.h"

#include <vector>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/lookup/asset_lookup.h"
#include "runner/lookup/asset_tags.h"
#include "runner/script/argument_getters.h"

namespace tag_builtins {

// Adding is used by asset_add_tags alone; lookups and removals use Known, so asking about an
// unknown text does not enlarge the tag set.
enum class Resolve { Known, Adding };

// The tags of an argument as stored texts, in the given order: unknown texts
// are dropped, or (when adding) stored, except the empty text. given counts
// the texts the argument held. False after a report for an argument that is
// no string or array of strings.
bool ParseTags(const char* function, const RValue* args, int32_t index, Resolve resolve, std::vector<const char*>* tags,
               int32_t* given)
{
    tags->clear();
    *given = 0;
    const RValue* value = &args[index];
    auto take = [&](const char* text) {
        // Counted before the lookup, so a caller can compare given with the size of tags and see
        // that a text was dropped. A repeated text counts in both.
        ++*given;
        const char* stored = resolve == Resolve::Adding ? AssetTags_Intern(text) : AssetTags_Find(text);
        if (stored != nullptr) tags->push_back(stored);
    };
    switch (RValue_Kind(value)) {
    case VALUE_STRING: take(RValue_GetStringOrEmpty(value)); return true;
    case VALUE_ARRAY:
        if (value->arr == nullptr) {
            g_DebugConsole->Output("%s: array parameter %d invalid\n", function, index + 1);
            return false;
        }
        for (int32_t i = 0; i < value->arr->m_length; ++i) {
            const RValue* element = &value->arr->m_pItems[i];
            // Elements that are not strings are skipped without a report and not counted in given.
            if (RValue_Kind(element) == VALUE_STRING) take(RValue_GetStringOrEmpty(element));
        }
        return true;
    default:
        g_DebugConsole->Output("%s: parameter %d should be string or array of strings\n", function, index + 1);
        return false;
    }
}

// The asset the first argument names, its kind in argument typeIndex when it
// is a plain number. False when there is none (after a report when the kind
// is missing).
bool AssetKey(const char* function, int32_t argc, const RValue* args, int32_t typeIndex, uint32_t* key)
{
    int32_t index = -1;
    int32_t kind = -1;
    const RValue* asset = &args[0];
    if (RValue_Kind(asset) == VALUE_STRING) {
        index = Asset_FindByName(RValue_GetStringOrEmpty(asset), &kind);
    } else if (RValue_Kind(asset) == VALUE_REF && (RValue_RefType(asset) & 0xff000000u) == ASSET_REF_MARKER) {
        // A reference carries its own kind.
        kind = static_cast<int32_t>(RValue_RefType(asset) & 0xffu);
        index = Asset_SlotOfRef(kind, RValue_RefIndex(asset));
    } else {
        // A plain index needs its kind as well. With typeIndex 2, two arguments are one too few:
        // the kind would be the third.
        if (argc <= typeIndex) {
            Error_Show("%s() - asset type argument is required", function);
            return false;
        }
        index = Arg_GetInt32(args, 0);
        kind = Arg_GetInt32(args, typeIndex);
    }
    // Tested before packing, since the key keeps only 24 bits of the index: -1 would become
    // 0xFFFFFF and look like a real asset. Index 3 of kind 5 packs to 0x05000003.
    if (index < 0 || kind < 0) return false;
    *key = AssetTag_Key(index, kind);
    return true;
}

// Both bounds are inclusive. Callers test this before AssetKey in one condition, so a failed count
// stops args[0] from being read.
bool CountIn(int32_t argc, int32_t low, int32_t high, const char* reportedName)
{
    if (argc >= low && argc <= high) return true;
    Error_Show("%s() - wrong number of arguments", reportedName);
    return false;
}

// Makes the result an array at once and returns it for filling, so a later failure still gives the
// script an empty array.
RefArray* NewArray(RValue& result)
{
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    return array;
}

// Grows the array by one slot and returns it for the caller to initialise. Use the pointer before
// the next append, as growth may move the items.
RValue* Append(RefArray* array)
{
    const int32_t at = array->m_length;
    Array_GrowToInclude(array, at);
    return &array->m_pItems[at];
}

// The assets holding any of the argument's tags: names, or references of one kind (-1: any).
struct Matches {
    // The same array the built-in's result holds, so matches appended here reach the script
    // directly.
    RefArray* array;
    int32_t kind;
    bool names;
};

// Undoes the packing of AssetTag_Key: 0x05000003 gives index 3 and kind 5.
void AppendMatch(uint32_t key, void* context)
{
    auto* matches = static_cast<Matches*>(context);
    const auto index = static_cast<int32_t>(key & 0xFFFFFFu);
    const auto kind = static_cast<int32_t>(key >> 24);
    if (matches->names) {
        // The name is fetched before a slot is appended, so an asset without one leaves no gap in
        // the array.
        if (const char* name = Asset_GetName(index, kind)) RValue_InitString(Append(matches->array), name);
    } else if (matches->kind == -1 || matches->kind == kind) {
        RValue_InitRefTyped(Append(matches->array), ASSET_REF_MARKER | static_cast<uint32_t>(kind),
                            Asset_RefIndex(kind, index));
    }
}

// With all set, one missing tag settles the answer as 0; otherwise one held tag settles it as 1.
void Has(RValue& result, int32_t argc, RValue* args, const char* function, bool all)
{
    RValue_InitReal(&result, 0.0);
    if (!CountIn(argc, 2, 3, function)) return;
    uint32_t key = 0;
    if (!AssetKey(function, argc, args, 2, &key)) return;
    std::vector<const char*> tags;
    int32_t given = 0;
    if (!ParseTags("asset_has_tag", args, 1, Resolve::Known, &tags, &given)) return;
    std::vector<const char*> held;
    // An asset without a tag list answers 0 here, even when the tag array is empty.
    if (!AssetTags_Get(key, &held)) return;
    if (all) {
        // A dropped text is one no asset ever had, so the asset cannot hold them all: three given
        // and two stored means 0. An empty array passes this test and the loop, giving 1.
        if (static_cast<int32_t>(tags.size()) < given) return;
        for (const char* tag : tags)
            if (!AssetTags_Has(key, tag)) return;
        result.real = 1.0;
        return;
    }
    for (const char* tag : tags) {
        if (AssetTags_Has(key, tag)) {
            result.real = 1.0;
            return;
        }
    }
}

}  // namespace tag_builtins

using namespace tag_builtins;

void F_AssetAddTags(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, 0.0);
    uint32_t key = 0;
    // The asset is settled before the tags are parsed, so a call naming no asset adds no texts to
    // the set.
    if (!CountIn(argc, 2, 3, "asset_add_tags") || !AssetKey("asset_add_tags", argc, args, 2, &key)) return;
    std::vector<const char*> tags;
    int32_t given = 0;
    if (!ParseTags("asset_add_tags", args, 1, Resolve::Adding, &tags, &given)) return;
    result.real = AssetTags_Add(key, tags) ? 1.0 : 0.0;
}

void F_AssetRemoveTags(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, 0.0);
    uint32_t key = 0;
    if (!CountIn(argc, 2, 3, "asset_remove_tags") || !AssetKey("asset_remove_tags", argc, args, 2, &key)) return;
    std::vector<const char*> tags;
    int32_t given = 0;
    // A text that was never stored cannot be on the asset, so dropping it loses nothing.
    if (!ParseTags("asset_remove_tags", args, 1, Resolve::Known, &tags, &given)) return;
    result.real = AssetTags_Remove(key, tags) ? 1.0 : 0.0;
}

void F_AssetClearTags(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, 0.0);
    uint32_t key = 0;
    if (!CountIn(argc, 1, 2, "asset_clear_tags") || !AssetKey("asset_clear_tags", argc, args, 1, &key)) return;
    result.real = AssetTags_Clear(key) ? 1.0 : 0.0;
}

void F_AssetGetTags(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RefArray* array = NewArray(result);
    uint32_t key = 0;
    if (!CountIn(argc, 1, 2, "asset_get_tags") || !AssetKey("asset_get_tags", argc, args, 1, &key)) return;
    std::vector<const char*> tags;
    AssetTags_Get(key, &tags);
    // Tags come out in list order, which a removal can change because the last tag fills the gap.
    for (const char* tag : tags) RValue_InitString(Append(array), tag);
}

void F_AssetHasTags(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Has(result, argc, args, "asset_has_tag", true);
}

void F_AssetHasAnyTag(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Has(result, argc, args, "asset_has_any_tag", false);
}

void F_TagGetAssets(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Matches matches{NewArray(result), -1, true};
    if (!CountIn(argc, 1, 1, "tag_get_assets")) return;
    std::vector<const char*> tags;
    int32_t given = 0;
    // With no known tag nothing can match, so the walk over the assets is skipped.
    if (!ParseTags("tag_get_assets", args, 0, Resolve::Known, &tags, &given) || tags.empty()) return;
    AssetTags_ForEachHolding(tags, AppendMatch, &matches);
}

void F_TagGetAssetIds(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Matches matches{NewArray(result), -1, false};
    if (!CountIn(argc, 2, 2, "tag_get_asset_ids")) return;
    std::vector<const char*> tags;
    int32_t given = 0;
    if (!ParseTags("tag_get_asset_ids", args, 0, Resolve::Known, &tags, &given) || tags.empty()) return;
    // Set before the walk, because AppendMatch filters on it; -1 from the script keeps every kind.
    matches.kind = Arg_GetInt32(args, 1);
    AssetTags_ForEachHolding(tags, AppendMatch, &matches);
}
