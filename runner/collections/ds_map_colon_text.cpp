// The older colon text of maps: entries "F:key:value" separated by ','.
// F - '0' is a bit set: bit 0 a string key, bit 1 a string value. A string
// field is its bytes as hex pairs; a number field the 8 bytes of a double,
// most significant first, as up to 16 hex digits (a shorter field fills the
// high bytes: "3FF0" is 1.0).
#include <cstring>

#include "runner/collections/ds_map.h"
#include "runner/collections/ds_text.h"
#include "runner/core/memory/memory_manager.h"

namespace {

bool EndsField(char c) { return c == '\0' || c == ',' || c == ':'; }

// The digit as this text form counts it: below 'A' from '0', else from '7'.
uint32_t Digit(char c) { return static_cast<uint32_t>(c < 'A' ? c - '0' : c - '7') & 0xF; }

void ReadNumber(const char** cursor, RValue* out)
{
    const char* p = *cursor;
    size_t n = 0;
    while (!EndsField(p[n])) ++n;
    uint64_t bits = 0;
    // Never more than the double's 8 bytes, whatever the field's length.
    const size_t pairs = n / 2 < 8 ? n / 2 : 8;
    for (size_t i = 0; i < pairs; ++i)
        bits |= static_cast<uint64_t>(Digit(p[2 * i]) << 4 | Digit(p[2 * i + 1])) << (8 * (7 - i));
    double number = 0.0;
    static_assert(sizeof number == sizeof bits);
    std::memcpy(&number, &bits, sizeof number);
    RValue_InitReal(out, number);
    *cursor = p + n;
}

void ReadField(const char** cursor, bool isString, RValue* out)
{
    if (!isString) {
        ReadNumber(cursor, out);
        return;
    }
    char* text = DS_ReadHexString(cursor);
    RValue_InitString(out, text);
    MM_Free(text);
    // A lone digit left by an odd field belongs to no pair.
    while (!EndsField(**cursor)) ++*cursor;
}

}  // namespace

bool CDS_Map::ReadColonText(const char* text)
{
    const char* p = text;
    while (*p != '\0') {
        const int32_t flags = *p - '0';
        // The flag and the character after it (the ':'), then the key, the
        // character that ends it, and the value; never past the text's end.
        ++p;
        if (*p != '\0') ++p;
        RValue key;
        RValue value;
        ReadField(&p, (flags & 1) != 0, &key);
        if (*p != '\0') ++p;
        ReadField(&p, (flags & 2) != 0, &value);
        if (m_pProxy == nullptr) AttachProxyFor(&key, &value);
        Append(&key, &value, RValue_HashForMap(&key));
        RValue_Release(&key);
        RValue_Release(&value);
        if (*p != ',' || p[1] == '\0') break;
        ++p;
    }
    return true;
}
