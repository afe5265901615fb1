// The text forms of lists, maps and grids.
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_text.h"
#include "runner/collections/ds_values.h"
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
    if (!DsText_Holds(&stream, count, mode)) return false;
    Clear();
    // Every position the clear left is undefined and holds nothing counted.
    Resize(count);
    for (int32_t i = 0; i < count; ++i) {
        ReadValueScope read(&stream, mode);
        StoreAt(i, &read.value);
    }
    m_count = count;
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
    if (!DsText_Holds(&stream, static_cast<int64_t>(count) * 2, mode)) return false;
    for (int32_t i = 0; i < count; ++i) {
        ReadValueScope key(&stream, mode);
        ReadValueScope value(&stream, mode);
        Add(&key.value, &value.value);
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
    // A size below 1 (a grid resized so) holds no cells and is kept as it stands.
    const int64_t cells = width > 0 && height > 0 ? static_cast<int64_t>(width) * height : 0;
    if (cells > kDsGridMaxCells || !DsText_Holds(&stream, cells, mode)) return false;
    SetSize(width, height);
    if (m_cellCount == 0) return true;
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) {
            ReadValueScope read(&stream, mode);
            ApplyOp(DS_GRID_SET, Cell(x, y), &read.value);
        }
    return true;
}
