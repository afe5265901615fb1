// The ini_* built-ins: one open INI document at a time.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/file_builtins.h"
#include "runner/storage/ini_file.h"

namespace {

// Null while no document is open. The open functions pass through CloseOpen before they replace
// it, so pending changes of the former document are written first.
std::unique_ptr<IniFile> s_open;

// Saves the open document when changed, then forgets it.
void CloseOpen()
{
    // For a document made from a string, Write only builds the text, as it has no name to save
    // under.
    if (s_open != nullptr && s_open->Dirty()) s_open->Write();
    s_open.reset();
}

// Reports the error and still hands back null, so callers test the result. The reading built-ins
// then answer with their default or 0, and the changing ones do nothing.
IniFile* Open(const char* error)
{
    if (s_open == nullptr) Error_Show("%s", error);
    return s_open.get();
}

IniFile* ForReading() { return Open("Trying to read from undefined INI file"); }
IniFile* ForWriting() { return Open("Trying to write to undefined INI file"); }
IniFile* ForChanging() { return Open("Trying to change undefined INI file"); }

// Section and key texts: the key is copied, as reading the next argument
// may reuse the text area of the first.
struct SectionKey {
    std::string section;
    std::string key;
};

// Both texts are copied before it returns, so a caller may fetch argument 2 afterwards without
// disturbing them.
SectionKey NamesArg(const RValue* args)
{
    SectionKey names;
    names.section = Arg_GetString(args, 0);
    names.key = Arg_GetString(args, 1);
    return names;
}

}  // namespace

// Drops the document without the save that CloseOpen would make.
void Ini_CloseForTests() { s_open.reset(); }

void F_IniOpenFromString(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // An undefined argument opens an empty document here, whereas F_IniOpen ignores the call and
    // keeps the current one.
    const std::string text = RValue_Kind(&args[0]) == VALUE_UNDEFINED ? "" : Arg_GetString(args, 0);
    CloseOpen();
    s_open = std::make_unique<IniFile>(IniFile::FromText(text));
}

void F_IniOpen(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (RValue_Kind(&args[0]) == VALUE_UNDEFINED) return;
    const std::string name = Arg_GetString(args, 0);
    if (name.empty()) return;
    // The former document has to be saved before the new one loads: reopening the same name then
    // reads the changes just written.
    CloseOpen();
    s_open = std::make_unique<IniFile>(name.c_str());
}

void F_IniClose(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // With nothing open the result is the empty text, and no error is shown.
    const std::string text = s_open != nullptr ? s_open->Write() : std::string();
    s_open.reset();
    RValue_InitString(&result, text.c_str());
}

void F_IniReadString(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const IniFile* document = ForReading();
    const SectionKey names = NamesArg(args);
    const char* value = document != nullptr ? document->ReadKey(names.section.c_str(), names.key.c_str()) : nullptr;
    RValue_InitString(&result, value != nullptr ? value : Arg_GetString(args, 2));
}

void F_IniReadReal(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const IniFile* document = ForReading();
    const SectionKey names = NamesArg(args);
    const char* value = document != nullptr ? document->ReadKey(names.section.c_str(), names.key.c_str()) : nullptr;
    // The default counts only when the key is missing. strtod takes the leading number, so "12abc"
    // gives 12 and "abc" gives 0, not the default.
    RValue_InitReal(&result, value != nullptr ? std::strtod(value, nullptr) : Arg_GetReal(args, 2));
}

void F_IniWriteString(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    IniFile* document = ForWriting();
    if (document == nullptr) return;
    const SectionKey names = NamesArg(args);
    document->WriteKey(names.section.c_str(), names.key.c_str(), Arg_GetString(args, 2));
}

void F_IniWriteReal(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    IniFile* document = ForWriting();
    if (document == nullptr) return;
    const SectionKey names = NamesArg(args);
    char text[512];
    // Six decimals are kept, so 0.1234567 is stored as 0.123457. The largest double needs 309
    // digits, which with sign, point and decimals makes 317 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%f", Arg_GetReal(args, 2));
    document->WriteKey(names.section.c_str(), names.key.c_str(), text);
}

void F_IniKeyExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const IniFile* document = ForReading();
    const SectionKey names = NamesArg(args);
    // Tests for the entry and not its text, so a key with an empty value exists.
    const bool found = document != nullptr && document->FindKey(names.section.c_str(), names.key.c_str()) != nullptr;
    RValue_InitReal(&result, found ? 1 : 0);
}

void F_IniSectionExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const IniFile* document = ForReading();
    const bool found = document != nullptr && document->SectionExists(Arg_GetString(args, 0));
    RValue_InitReal(&result, found ? 1 : 0);
}

void F_IniKeyDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    IniFile* document = ForChanging();
    if (document == nullptr) return;
    const SectionKey names = NamesArg(args);
    // Deleting a key that is not there leaves the document unchanged, so it causes no save on
    // closing.
    document->DeleteKey(names.section.c_str(), names.key.c_str());
}

void F_IniSectionDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (IniFile* document = ForChanging()) document->DeleteSection(Arg_GetString(args, 0));
}
