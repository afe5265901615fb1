/*
 * Turns the chunk's package records into the g_ExtensionPackages table and answers lookups from
 * it. Extension_Load empties the table and lets a Reader follow file offsets from package to
 * files, functions and options; one bad offset discards the whole table. The finders and getters
 * then work on that shared table, with a package's slot number as its index. Pointers they obtain
 * into the records last only until the next Extension_Clear, which each load also runs.
 */
#include "runner/system/extension_records.h"

#include "runner/system/extension_lookup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/random.h"
#include "runner/encoding/base64.h"

std::vector<std::unique_ptr<CExtensionPackage>> g_ExtensionPackages;

CExtensionPackage::CExtensionPackage()
{
    // Four letters, at most ten digits of a 32-bit unsigned and the terminator make 15 bytes, so
    // the name always fits.
    char text[16];
    std::snprintf(text, sizeof(text), "temp%u", static_cast<unsigned>(Random_IRandom(999)));
    tag.Set(text);
}

// Searches the files in stored order, so with duplicate names the first one wins. The package
// keeps ownership of the returned function.
CExtensionFunction* CExtensionPackage::FindFunction(const char* wanted) const
{
    for (const auto& file : files)
        for (const auto& function : file->functions)
            if (function->name.Equals(wanted)) return function.get();
    return nullptr;
}

CExtensionOption* CExtensionPackage::FindOption(const char* wanted) const
{
    for (const auto& option : options)
        if (option->name.Equals(wanted)) return option.get();
    return nullptr;
}

namespace extension_records {

// Walks the chunk with every offset checked against the file: the first word
// or text that lies outside it ends the read with the reason.
struct Reader {
    // Borrowed, so the view has to outlive the reader.
    const ChunkView& chunk;
    // Each path that returns false sets this first, because Extension_Load prints it with %s. Keep
    // that up when adding a check.
    const char* why = nullptr;

    bool Word(uint32_t fileOffset, uint32_t* out)
    {
        if (chunk.FileWord(fileOffset, out)) return true;
        why = "an offset lies outside the file";
        return false;
    }
    bool Int(uint32_t fileOffset, int32_t* out)
    {
        uint32_t word = 0;
        if (!Word(fileOffset, &word)) return false;
        *out = static_cast<int32_t>(word);
        return true;
    }
    bool Text(uint32_t fileOffset, ExtensionText* out)
    {
        uint32_t offset = 0;
        if (!Word(fileOffset, &offset)) return false;
        const char* text = chunk.Text(offset);
        // Offset 0 is accepted without a text: Set then records the text as absent, which Equals
        // never matches and CStr gives as null.
        if (offset != 0 && text == nullptr) {
            why = "a text offset lies outside the file";
            return false;
        }
        out->Set(text);
        return true;
    }
    // A count followed by that many words must fit in the file. Counts are
    // signed: a negative one reads no entries.
    bool Count(uint32_t fileOffset, uint32_t* out)
    {
        if (!Word(fileOffset, out)) return false;
        // A negative count such as -1 would be huge as unsigned, so it becomes 0 before the size
        // check and the callers' loops.
        if (static_cast<int32_t>(*out) < 0) {
            *out = 0;
            return true;
        }
        // The product is 64-bit because 0x40000000 * 4 would wrap to 0 in 32 bits and pass. With a
        // 100-byte file and the count at 80, 16 bytes follow it: a count of 4 fits, 5 is refused.
        if (static_cast<uint64_t>(*out) * 4 > chunk.fileSize - fileOffset - 4) {
            why = "a count does not fit in the file";
            return false;
        }
        return true;
    }

    // Reads six fixed words at offsets 0 to 20, then one type word per argument from offset 24.
    bool Function(uint32_t at, CExtensionFunction* f)
    {
        int32_t count = 0;
        if (!Text(at, &f->name) || !Int(at + 4, &f->id) || !Int(at + 8, &f->callingKind) ||
            !Int(at + 12, &f->returnType) || !Text(at + 16, &f->externalName) || !Int(at + 20, &count))
            return false;
        uint32_t types = 0;
        // The word at 20 is read twice: Int above keeps its sign for argumentCount, Count gives
        // the loop a checked length. A stored -1 thus leaves argumentCount at -1 and reads no
        // types, so all of them stay numbers.
        if (!Count(at + 20, &types)) return false;
        f->argumentCount = count;
        for (uint32_t k = 0; k < types; ++k) {
            int32_t type = 0;
            if (!Int(at + 24 + 4 * k, &type)) return false;
            // Types past the sixteenth are read but dropped by the setter. A count of 20 stores
            // types 0 to 15, while argumentCount still says 20.
            f->SetArgumentType(static_cast<int32_t>(k), type);
        }
        return true;
    }

    bool File(uint32_t at, CExtensionFile* file)
    {
        uint32_t count = 0;
        if (!Text(at, &file->fileName) || !Text(at + 4, &file->finalName) || !Text(at + 8, &file->initName) ||
            !Int(at + 12, &file->kind) || !Count(at + 16, &count))
            return false;
        // The new slots are null until the loop fills them. A failure midway leaves nulls behind,
        // which is why Extension_Load clears the table then.
        file->functions.resize(count);
        for (uint32_t j = 0; j < count; ++j) {
            file->functions[j] = std::make_unique<CExtensionFunction>();
            uint32_t offset = 0;
            if (!Word(at + 20 + 4 * j, &offset)) return false;
            // Lookups dereference each function slot without a null test, so a missing record is
            // an error here rather than a gap.
            if (offset == 0) {
                why = "a function record offset is 0";
                return false;
            }
            if (!Function(offset, file->functions[j].get())) return false;
        }
        return true;
    }

    bool Package(uint32_t at, CExtensionPackage* package)
    {
        uint32_t filesAt = 0, optionsAt = 0, files = 0, options = 0;
        if (!Text(at, &package->tag) || !Text(at + 4, &package->name) || !Text(at + 8, &package->version) ||
            !Text(at + 12, &package->spare) || !Word(at + 16, &filesAt) || !Word(at + 20, &optionsAt))
            return false;
        // Both lists must exist even when empty: an empty list is a count word of 0, not an offset
        // of 0.
        if (filesAt == 0 || optionsAt == 0) {
            why = "a file or option list offset is 0";
            return false;
        }
        if (!Count(filesAt, &files)) return false;
        package->files.resize(files);
        for (uint32_t i = 0; i < files; ++i) {
            package->files[i] = std::make_unique<CExtensionFile>();
            uint32_t offset = 0;
            if (!Word(filesAt + 4 + 4 * i, &offset)) return false;
            // A file offset of 0 keeps a blank CExtensionFile in its slot, so the list holds no
            // nulls and later entries keep their positions. Options below are treated alike.
            if (offset != 0 && !File(offset, package->files[i].get())) return false;
        }
        if (!Count(optionsAt, &options)) return false;
        package->options.resize(options);
        for (uint32_t i = 0; i < options; ++i) {
            CExtensionOption* option = (package->options[i] = std::make_unique<CExtensionOption>()).get();
            uint32_t offset = 0;
            if (!Word(optionsAt + 4 + 4 * i, &offset)) return false;
            if (offset != 0 && (!Text(offset, &option->name) || !Text(offset + 4, &option->value) ||
                                !Int(offset + 8, &option->kind)))
                return false;
        }
        return true;
    }
};

CExtensionPackage* PackageAt(int32_t index)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. An empty slot
    // also gives null, so callers need one test for both cases.
    if (index < 0 || static_cast<size_t>(index) >= g_ExtensionPackages.size()) return nullptr;
    return g_ExtensionPackages[static_cast<size_t>(index)].get();
}

}  // namespace extension_records

using extension_records::PackageAt;

bool Extension_Load(const ChunkView& chunk)
{
    Extension_Clear();
    extension_records::Reader reader{chunk};
    uint32_t count = 0;
    // The count is unsigned here, so a negative one is refused as too large instead of reading as
    // 0. The HasBytes test comes before the subtraction of 4 from the length.
    bool ok = chunk.Word(0, &count) && chunk.HasBytes(4, 0) && static_cast<uint64_t>(count) * 4 <= chunk.length - 4;
    if (!ok) reader.why = "the package count does not fit in the chunk";
    if (ok) g_ExtensionPackages.resize(count);
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t offset = 0;
        // The slot list is addressed from the chunk's start, whereas the offsets it holds are file
        // offsets handed to the reader. The count check above already covers this word.
        chunk.Word(4 + 4 * i, &offset);
        // The slot stays null, so the packages after it keep their index.
        if (offset == 0) continue;
        g_ExtensionPackages[i] = std::make_unique<CExtensionPackage>();
        ok = reader.Package(offset, g_ExtensionPackages[i].get());
    }
    // All or nothing: packages read before the bad one go too. The result is still true, so only
    // the console line and the empty table show the failure.
    if (!ok) {
        g_DebugConsole->Output("EXTN: %s; no extensions read\n", reader.why);
        Extension_Clear();
    }
    return true;
}

void Extension_Clear() { g_ExtensionPackages.clear(); }

// The result is the table slot that the getters take, null slots included: with an empty slot 0
// and the wanted package next, it is 1.
int32_t Extension_FindPackage(const char* name)
{
    for (size_t i = 0; i < g_ExtensionPackages.size(); ++i)
        if (g_ExtensionPackages[i] != nullptr && g_ExtensionPackages[i]->name.Equals(name)) return static_cast<int32_t>(i);
    return -1;
}

int32_t Extension_FindFunctionId(const char* name)
{
    int32_t last = -1;
    for (const auto& package : g_ExtensionPackages) {
        if (package == nullptr) continue;
        // Each package offers only its first function of that name.
        const CExtensionFunction* function = package->FindFunction(name);
        if (function == nullptr) continue;
        // An id of 0 or more ends the search, a negative one is only remembered: matches with ids
        // -5 and 7 give 7, -5 and -2 give -2.
        if (function->id >= 0) return function->id;
        last = function->id;
    }
    return last;
}

void Extension_DecodeOption(const CExtensionOption& option, RValue* result)
{
    const char* text = option.value.present ? option.value.text.c_str() : "";
    // Four base64 characters carry three bytes; the 4 added covers the rounding down and a
    // terminator. Eight characters give a capacity of 10.
    const int64_t capacity = static_cast<int64_t>(std::strlen(text)) * 3 / 4 + 4;
    std::string decoded(static_cast<size_t>(capacity), '\0');
    Base64_DecodeToMemory(text, capacity, decoded.data(), true);
    // The buffer began as zeros, so cutting at the first zero byte drops the unused tail. Without
    // this the comparison with "True" would fail on length alone.
    decoded.resize(std::strlen(decoded.c_str()));
    switch (option.kind) {
        case EXTENSION_OPTION_BOOL:
            // The match is exact: "true" or "1" gives false.
            RValue_AssignBool(result, decoded == "True");
            break;
        case EXTENSION_OPTION_NUMBER:
            // Passing through float rounds the value, so "0.1" becomes about 0.100000001. Text
            // that is no number gives 0.
            RValue_AssignReal(result, static_cast<double>(std::strtof(decoded.c_str(), nullptr)));
            break;
        case EXTENSION_OPTION_STRING:
            RValue_SetString(result, decoded.c_str());
            break;
        default:
            RValue_Release(result);
            RValue_InitUndefined(result);
            break;
    }
}

void Extension_GetVersion(int32_t index, RValue* result)
{
    if (const CExtensionPackage* package = PackageAt(index)) RValue_SetString(result, package->version.CStr());
}

// Blank options, made for list offsets of 0, are counted too, which keeps this equal to the length
// of the names array.
void Extension_GetOptionCount(int32_t index, RValue* result)
{
    if (const CExtensionPackage* package = PackageAt(index))
        RValue_AssignReal(result, static_cast<double>(package->options.size()));
}

void Extension_GetOptionNames(int32_t index, RValue* result)
{
    const CExtensionPackage* package = PackageAt(index);
    if (package == nullptr) return;
    RValue array;
    array.arr = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    const auto count = static_cast<int32_t>(package->options.size());
    // The array is grown once to its last index before the elements are fetched. With no options
    // that index would be -1, hence the test.
    if (count > 0) Array_GrowToInclude(array.arr, count - 1);
    for (int32_t i = 0; i < count; ++i)
        RValue_SetString(RefArray_Element(array.arr, i), package->options[static_cast<size_t>(i)]->name.CStr());
    // The old value is released only once the new array is complete and about to replace it.
    RValue_Release(result);
    *result = array;
}

void Extension_GetOptions(int32_t index, RValue* result)
{
    const CExtensionPackage* package = PackageAt(index);
    if (package == nullptr) return;
    RValue_Release(result);
    RValue_SetNewStruct(result);
    Struct_InitObject(result);
    for (const auto& option : package->options) {
        RValue value;
        RValue_InitUndefined(&value);
        Extension_DecodeOption(*option, &value);
        // An absent name is stored under the empty text, since text is "" whenever present is
        // false.
        OVObjectBase_SetMemberValue(result->obj, option->name.text.c_str(), &value, 0);
        RValue_Release(&value);
    }
}

// An unknown package or option leaves the result exactly as the caller passed it.
void Extension_GetOptionValue(int32_t index, const char* name, RValue* result)
{
    const CExtensionPackage* package = PackageAt(index);
    const CExtensionOption* option = package != nullptr ? package->FindOption(name) : nullptr;
    if (option != nullptr) Extension_DecodeOption(*option, result);
}

int32_t Extension_FindFunction(const char* name) { return Extension_FindFunctionId(name); }
