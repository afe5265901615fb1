// The text forms of lists, maps and grids.
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_text.h"
#include "runner/collections/ds_values.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/encoding/memory_stream.h"

namespace {

// A value read into a temporary that the caller stores and then releases.
class ReadValueScope {
public:
    ReadValueScope(CStream* stream, int32_t mode)
    {
        RValue_InitUndefined(&value);
        ReadValue(&value, stream, mode);
    }
    ~ReadValueScope() { RValue_Release(&value); }
    ReadValueScope(const ReadValueScope&) = delete;
    ReadValueScope& operator=(const ReadValueScope&) = delete;

    RValue value;
};

}  // namespace

char* CDS_List::WriteText() const
{
    CStream stream(DsText_Capacity(m_count));
    DsText_Begin(&stream, DS_TEXT_LIST);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(&stream, &m_pItems[i]);
    return DsText_Finish(&stream);
}

bool CDS_List::ReadText(const char* text, bool legacy)
{
    CStream stream(0);
    const int32_t mode = DsText_Mode(DsText_Open(&stream, text), DS_TEXT_LIST, legacy);
    if (mode < 0) return false;
    const int32_t count = stream.ReadInt32();
    DsTextPositions positions;
    if (!positions.Make(count)) return false;
    Clear();
    // Every position the clear left is undefined and holds nothing counted.
    MM_Free(m_pItems);
    m_pItems = positions.Take();
    m_capacity = count;
    m_count = count;
    for (int32_t i = 0; i < count && !DsText_Spent(&stream); ++i) {
        ReadValueScope read(&stream, mode);
        StoreAt(i, &read.value);
    }
    return true;
}

char* CDS_Map::WriteText() const
{
    CStream stream(DsText_Capacity(static_cast<int64_t>(m_table.count) * 2));
    DsText_Begin(&stream, DS_TEXT_MAP);
    stream.WriteInt32(m_table.count);
    ForEach([&stream](const DsMapEntry& entry) {
        WriteValue(&stream, &entry.key);
        WriteValue(&stream, &entry.value);
    });
    return DsText_Finish(&stream);
}

bool CDS_Map::ReadText(const char* text)
{
    Clear();
    if (text == nullptr || text[0] == '\0' || text[1] == '\0') return false;
    if (text[1] == ':') return ReadColonText(text);
    CStream stream(0);
    const int32_t mode = DsText_Mode(DsText_Open(&stream, text), DS_TEXT_MAP, false);
    if (mode < 0) return false;
    const int32_t count = stream.ReadInt32();
    if (count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        // Past the end of the data every pair is the real 0 for the real 0:
        // the first of them adds its key, the others add nothing.
        const bool spent = DsText_Spent(&stream);
        ReadValueScope key(&stream, mode);
        ReadValueScope value(&stream, mode);
        Add(&key.value, &value.value);
        if (spent) break;
    }
    return true;
}

char* CDS_Grid::WriteText() const
{
    CStream stream(DsText_Capacity(m_cellCount));
    DsText_Begin(&stream, DS_TEXT_GRID);
    stream.WriteInt32(m_width);
    stream.WriteInt32(m_height);
    // Column by column; a grid without cells has none to visit, however wide.
    if (m_cellCount > 0)
        for (int32_t x = 0; x < m_width; ++x)
            for (int32_t y = 0; y < m_height; ++y) WriteValue(&stream, Cell(x, y));
    return DsText_Finish(&stream);
}

bool CDS_Grid::ReadText(const char* text, bool legacy)
{
    CStream stream(0);
    const int32_t mode = DsText_Mode(DsText_Open(&stream, text), DS_TEXT_GRID, legacy);
    if (mode < 0) return false;
    const int32_t width = stream.ReadInt32();
    const int32_t height = stream.ReadInt32();
    // A size below 1 (a grid resized so) holds no cells and is kept as it
    // stands; cells the memory manager cannot give fail the read.
    if (!SetSize(width, height)) return false;
    if (m_cellCount == 0) return true;
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) {
            // The cells are the real 0 already: the rest of the data is 0.
            if (DsText_Spent(&stream)) return true;
            ReadValueScope read(&stream, mode);
            ApplyOp(DS_GRID_SET, Cell(x, y), &read.value);
        }
    return true;
}
