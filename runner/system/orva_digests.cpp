// Digests and base64 of strings and files for game code.
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/core/string/utf8.h"
#include "runner/core/value/value.h"
#include "runner/encoding/base64.h"
#include "runner/encoding/md5.h"
#include "runner/encoding/sha1.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"
#include "runner/system/orva_builtins.h"

namespace {

constexpr size_t kPathCapacity = 2048;
constexpr size_t kPiece = 2048;

// Digests bytes given in any number of Add calls. It offers the same Add and Hex as Sha1Digest, so
// FileDigest can take either class. Hex finishes the context, so call it once, after the last Add.
class Md5Digest {
public:
    Md5Digest() { MD5_Init(&m_context); }
    void Add(const void* bytes, size_t length) { MD5_Update(&m_context, bytes, static_cast<int64_t>(length)); }
    std::string Hex()
    {
        MD5_Final(&m_context);
        // An MD5 digest is 16 bytes: 32 hex digits and the terminating zero.
        char hex[33];
        MD5_Hex(&m_context, hex);
        return hex;
    }

private:
    MD5Context m_context;
};

class Sha1Digest {
public:
    Sha1Digest() { SHA1_Reset(&m_context); }
    void Add(const void* bytes, size_t length) { SHA1_Input(&m_context, bytes, static_cast<int64_t>(length)); }
    std::string Hex()
    {
        // Zero from SHA1_Result means there is no digest to print, so the caller gets an empty
        // string instead of hex digits.
        if (SHA1_Result(&m_context) == 0) return {};
        // 20 bytes make 40 hex digits, plus the terminating zero.
        char hex[41];
        SHA1_Hex(&m_context, hex);
        return hex;
    }

private:
    SHA1Context m_context;
};

// Feeds the whole stream in pieces; stops at a piece that reads nothing.
template <typename Digest>
void AddStream(Digest& digest, std::FILE* file)
{
    uint8_t piece[kPiece];
    for (;;) {
        // Only the bytes actually read are digested, so a short last piece adds nothing stale from
        // the buffer: a file of 5000 bytes comes as 2048, 2048 and 904, then 0 ends the loop.
        const size_t got = std::fread(piece, 1, sizeof piece, file);
        if (got == 0) break;
        digest.Add(piece, got);
    }
}

// Looks for the name in the save area first, so a saved file hides a bundled one of the same name.
// An empty string means the name was null or empty, or that neither place gave a file that opened;
// an empty file still gets the digest of zero bytes.
template <typename Digest>
std::string FileDigest(const char* name)
{
    if (name == nullptr || *name == '\0') return {};
    char path[kPathCapacity];
    std::FILE* file = nullptr;
    if (LoadSave_SaveFileExists(name) && LoadSave_ResolveSavePath(path, sizeof path, name))
        file = LoadSave_fopenUTF8(path, "rb");
    // Testing the handle, not the save file's existence, also brings the bundle into play when a
    // save file exists but could not be resolved or opened.
    if (file == nullptr && LoadSave_BundleFileExists(name) && LoadSave_ResolveBundlePath(path, sizeof path, name))
        file = LoadSave_fopenUTF8(path, "rb");
    if (file == nullptr) return {};
    Digest digest;
    AddStream(digest, file);
    std::fclose(file);
    return digest.Hex();
}

void ReturnText(RValue& result, const std::string& text) { RValue_InitString(&result, text.c_str()); }

}  // namespace

// Writes each code point low byte first, as two bytes up to 0xFFFF and as four above it, without
// surrogate pairs. "A" becomes 41 00, and U+1F600 becomes 00 F6 01 00. Null gives an empty string.
std::string Orva_UnicodeUnits(const char* text)
{
    std::string units;
    if (text == nullptr) return units;
    const char* cursor = text;
    while (*cursor != '\0') {
        // UTF8_Next moves the cursor past the character it reads, which is what carries the loop
        // on to the terminating zero.
        const uint32_t code = UTF8_Next(&cursor);
        units += static_cast<char>(code & 0xFF);
        units += static_cast<char>(code >> 8 & 0xFF);
        if (code > 0xFFFF) {
            units += static_cast<char>(code >> 16 & 0xFF);
            units += static_cast<char>(code >> 24 & 0xFF);
        }
    }
    return units;
}

std::string Orva_Md5Hex(const void* bytes, size_t length)
{
    Md5Digest digest;
    digest.Add(bytes, length);
    return digest.Hex();
}

std::string Orva_Sha1Hex(const void* bytes, size_t length)
{
    Sha1Digest digest;
    digest.Add(bytes, length);
    return digest.Hex();
}

std::string Orva_FileMd5Hex(const char* name) { return FileDigest<Md5Digest>(name); }
std::string Orva_FileSha1Hex(const char* name) { return FileDigest<Sha1Digest>(name); }

void F_Base64Encode(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    const auto length = static_cast<int64_t>(std::strlen(text));
    // Each group of three bytes, the last one possibly partial, takes four characters, plus one
    // for the zero: 5 bytes give 7 / 3 = 2 groups, so 8 + 1 = 9.
    std::vector<char> out(static_cast<size_t>((length + 2) / 3 * 4 + 1));
    Base64_EncodeBytes(text, length, out.data(), static_cast<int64_t>(out.size()));
    RValue_InitString(&result, out.data());
}

void F_Base64Decode(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    // Room for every character's bits, whatever the text holds, and the zero.
    std::vector<char> out(std::strlen(text) / 4 * 3 + 4, '\0');
    // The buffer starts out zeroed, so the decoded bytes are followed by a terminator: 8
    // characters get 10 bytes of room and decode to at most 6.
    Base64_DecodeToMemory(text, static_cast<int64_t>(out.size()), out.data(), true);
    RValue_InitString(&result, out.data());
}

void F_Md5StringUtf8(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    // The digest covers the string's bytes as stored, without the terminating zero.
    const char* text = Arg_GetString(args, 0);
    ReturnText(result, Orva_Md5Hex(text, std::strlen(text)));
}

void F_Md5StringUnicode(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    // Plain ASCII leaves a zero in every second byte here, so the length must come from size();
    // strlen would stop after the first letter.
    const std::string units = Orva_UnicodeUnits(Arg_GetString(args, 0));
    ReturnText(result, Orva_Md5Hex(units.data(), units.size()));
}

void F_Md5File(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    ReturnText(result, Orva_FileMd5Hex(Arg_GetString(args, 0)));
}

void F_Sha1StringUtf8(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    ReturnText(result, Orva_Sha1Hex(text, std::strlen(text)));
}

void F_Sha1StringUnicode(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    const std::string units = Orva_UnicodeUnits(Arg_GetString(args, 0));
    ReturnText(result, Orva_Sha1Hex(units.data(), units.size()));
}

void F_Sha1File(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/, RValue* args)
{
    ReturnText(result, Orva_FileSha1Hex(Arg_GetString(args, 0)));
}
