// hiscore.dat: "HISC", the file's size (u32), then ten rows of {name length
// (u32), the name's bytes padded with 0xF0 to a multiple of 4, value (i32)}.
// Every read is checked against the bytes the file holds.
#include "runner/system/highscore.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"

namespace {

// One table row. `hasName` is false for a row added with a null name and for one read with a name
// length of 0.
struct Row {
    std::string name;
    bool hasName = true;
    int32_t value = 0;
};

constexpr char kFileName[] = "hiscore.dat";
constexpr uint32_t kMaxName = 256;
// Best value first. Insertion relies on this order and keeps it; loading takes the rows in the
// order of the file.
Row s_rows[kHighscoreRows];
bool s_dirty = false;
int32_t s_lastAdded = -1;

// Lowest byte first: 0x12345678 is written as 78 56 34 12.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool GetU32(const uint8_t* data, size_t size, size_t* at, uint32_t* v)
{
    // The first test guards the second: with `at` beyond `size` the unsigned subtraction would
    // wrap to a huge number. On failure `at` stays where it was.
    if (*at > size || size - *at < 4) return false;
    *v = static_cast<uint32_t>(data[*at]) | static_cast<uint32_t>(data[*at + 1]) << 8 |
         static_cast<uint32_t>(data[*at + 2]) << 16 | static_cast<uint32_t>(data[*at + 3]) << 24;
    *at += 4;
    return true;
}

void ReadRows(const uint8_t* data, size_t size)
{
    size_t at = 8;
    for (Row& row : s_rows) {
        uint32_t length = 0;
        // Stops at the first bad length; rows already read stay, and the later ones keep what they
        // held before.
        if (!GetU32(data, size, &at, &length) || length > kMaxName) return;
        // Rounds up to a multiple of 4: a length of 8 stays 8, 9 becomes 12.
        const size_t padded = (length + 3u) & ~3u;
        // Covers the value behind the name as well, so the read of the value below cannot fail.
        if (size - at < padded + 4) return;  // a row cut short keeps the old one
        Row read;
        read.hasName = length != 0;
        read.name.assign(reinterpret_cast<const char*>(data + at), length);
        at += padded;
        uint32_t value = 0;
        GetU32(data, size, &at, &value);
        read.value = static_cast<int32_t>(value);
        row = read;
    }
}

}  // namespace

void Highscore_Clear()
{
    for (Row& row : s_rows) row = Row{"<nobody>", true, 0};
    s_lastAdded = -1;
}

void Highscore_Reset()
{
    Highscore_Clear();
    s_dirty = false;
}

void Highscore_Load()
{
    int32_t size = 0;
    uint8_t* data = LoadSave_LoadSaveFile(kFileName, &size);
    if (data == nullptr) return;
    uint32_t declared = 0;
    size_t at = 4;
    // The declared size may be smaller than the file but not larger; the rows are still bounded by
    // the real size.
    if (size >= 8 && std::memcmp(data, "HISC", 4) == 0 && GetU32(data, size, &at, &declared) &&
        declared <= static_cast<uint32_t>(size)) {
        ReadRows(data, static_cast<size_t>(size));
        s_dirty = false;
    }
    MM_Free(data);
}

void Highscore_Save()
{
    if (!s_dirty) return;
    s_dirty = false;
    char path[1024];
    if (!LoadSave_ResolveSavePath(path, sizeof path, kFileName)) return;
    LoadSave_MakePathDirectories(path);
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C'};
    // Holds the place of the file size, which is known only after the last row and is then written
    // over bytes 4 to 7.
    PutU32(out, 0);
    for (const Row& row : s_rows) {
        if (!row.hasName) {
            PutU32(out, 0);
            PutU32(out, 0);
            continue;
        }
        PutU32(out, static_cast<uint32_t>(row.name.size()));
        // Padding the whole buffer equals padding the name, since everything before it is a
        // multiple of 4 long: a name of 5 bytes gets three 0xF0.
        out.insert(out.end(), row.name.begin(), row.name.end());
        while (out.size() % 4 != 0) out.push_back(0xF0);
        PutU32(out, static_cast<uint32_t>(row.value));
    }
    const uint32_t total = static_cast<uint32_t>(out.size());
    // Ten rows of "<nobody>" take 16 bytes each, which with the 8 in front gives 168, stored as A8
    // 00 00 00.
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(total >> (8 * i));
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return;
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
}

void Highscore_Add(const char* name, int32_t value)
{
    // Equal values are passed over, so the older entry stays ahead: adding 40 to 50, 40, 40, 30
    // stops at index 3.
    int32_t at = 0;
    while (at < kHighscoreRows && s_rows[at].value >= value) ++at;
    if (at == kHighscoreRows) return;
    s_lastAdded = at;
    // Runs from the bottom up so that each row is copied before it is overwritten; the last row
    // drops out.
    for (int32_t i = kHighscoreRows - 1; i > at; --i) s_rows[i] = s_rows[i - 1];
    s_rows[at] = Row{name != nullptr ? name : "", name != nullptr, value};
    s_dirty = true;
}

// The pointer leads into the row's own string, so it must be used before the table changes.
const char* Highscore_GetName(int32_t rank)
{
    if (rank < 1 || rank > kHighscoreRows || !s_rows[rank - 1].hasName) return "";
    return s_rows[rank - 1].name.c_str();
}

int32_t Highscore_GetValue(int32_t rank) { return rank < 1 || rank > kHighscoreRows ? 0 : s_rows[rank - 1].value; }

int32_t Highscore_LastAdded() { return s_lastAdded; }
