// The game's extension packages as the game-data file declares them (the EXTN
// chunk): packages of files, files of functions, and options per package.
// Records live until the next game-data file is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/value/value.h"
#include "runner/gamedata/chunk_view.h"

// A private text copy that can also be absent (null), unlike an empty text.
struct ExtensionText {
    bool present = false;
    std::string text;
    const char* CStr() const { return present ? text.c_str() : nullptr; }
    void Set(const char* value)
    {
        present = value != nullptr;
        text = value != nullptr ? value : "";
    }
    bool Equals(const char* value) const { return present && value != nullptr && text == value; }
};

constexpr int32_t EXTENSION_MAX_ARGUMENTS = 16;
constexpr int32_t EXTENSION_TYPE_STRING = 1;
constexpr int32_t EXTENSION_TYPE_NUMBER = 2;

class CExtensionFunction {
public:
    virtual ~CExtensionFunction() = default;
    ExtensionText name;
    ExtensionText externalName;
    int32_t callingKind = 0;
    int32_t id = 0;
    int32_t argumentCount = -1;
    int32_t returnType = EXTENSION_TYPE_NUMBER;
    // Entries past the 16th read as a number and are not stored.
    int32_t ArgumentType(int32_t k) const { return k >= 0 && k < EXTENSION_MAX_ARGUMENTS ? m_argTypes[k] : 2; }
    void SetArgumentType(int32_t k, int32_t type)
    {
        if (k >= 0 && k < EXTENSION_MAX_ARGUMENTS) m_argTypes[k] = type;
    }

private:
    int32_t m_argTypes[EXTENSION_MAX_ARGUMENTS] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};

class CExtensionFile {
public:
    virtual ~CExtensionFile() = default;
    ExtensionText fileName;
    int32_t kind = 0;
    ExtensionText initName;
    ExtensionText finalName;
    std::vector<std::unique_ptr<CExtensionFunction>> functions;
};

enum ExtensionOptionKind : int32_t { EXTENSION_OPTION_BOOL = 0, EXTENSION_OPTION_NUMBER = 1, EXTENSION_OPTION_STRING = 2 };

class CExtensionOption {
public:
    virtual ~CExtensionOption() = default;
    ExtensionText name;
    ExtensionText value;  // base64
    int32_t kind = 0;
};

class CExtensionPackage {
public:
    CExtensionPackage();
    virtual ~CExtensionPackage() = default;
    ExtensionText name;
    ExtensionText version;
    ExtensionText tag;  // "temp<n>" until the chunk sets it
    ExtensionText spare;
    std::vector<std::unique_ptr<CExtensionFile>> files;
    std::vector<std::unique_ptr<CExtensionOption>> options;

    CExtensionFunction* FindFunction(const char* name) const;
    CExtensionOption* FindOption(const char* name) const;
};

// Null slots stand for package offsets of 0.
extern std::vector<std::unique_ptr<CExtensionPackage>> g_ExtensionPackages;

// Reads the EXTN chunk into the package table. A chunk whose counts or offsets
// leave the file is reported on the debug console and leaves the table empty.
bool Extension_Load(const ChunkView& chunk);
void Extension_Clear();

int32_t Extension_FindPackage(const char* name);
// The id of the first function of that name with an id of 0 or more; else the
// (negative) id of the last one found, or -1 when none has that name.
int32_t Extension_FindFunctionId(const char* name);

// The getters leave the result undefined for an invalid package index.
void Extension_GetVersion(int32_t package, RValue* result);
void Extension_GetOptionCount(int32_t package, RValue* result);
void Extension_GetOptionNames(int32_t package, RValue* result);
void Extension_GetOptions(int32_t package, RValue* result);
void Extension_GetOptionValue(int32_t package, const char* option, RValue* result);
// The decoded value of an option by its kind: "True" only for a true boolean,
// a single-precision number, or the text.
void Extension_DecodeOption(const CExtensionOption& option, RValue* result);
