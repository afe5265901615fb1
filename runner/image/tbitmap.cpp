/*
 * Keeps an image as one heap block, a small header followed by its rows, and moves such blocks
 * between bitmaps and the loader. TBitmap makes its block lazily: the setters only record size and
 * format, and Lock allocates or replaces the block when the rows need it. Assign copies another
 * bitmap's block and Attach takes one over, both only after the header has been checked against
 * the block's real length. BitmapLoader holds a master block and gives each caller a bitmap with
 * its own copy.
 */
#include "runner/image/tbitmap.h"

#include <cstring>
#include <new>

namespace {

// Byte positions from the start of the block. The 40-byte header starts at 12, so it ends at 52,
// where the pixels of a new block begin.
constexpr size_t kTBitmapOffsetField = 8;
constexpr size_t kTBitmapHeaderSizeField = 12;
constexpr size_t kTBitmapWidthField = 16;
constexpr size_t kTBitmapHeightField = 20;
constexpr size_t kTBitmapPlanesField = 24;
constexpr size_t kTBitmapBitsField = 26;

int32_t TBitmap_BitsPerPixel(int32_t format)
{
    switch (format) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 8;
    case 4: return 15;
    case 5: return 16;
    case 6: return 24;
    default: return 32;
    }
}

// The inverse of TBitmap_BitsPerPixel for codes 1 to 7; a depth not listed is read as 32 bits.
int32_t TBitmap_FormatFromBits(uint16_t bits)
{
    switch (bits) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 3;
    case 15: return 4;
    case 16: return 5;
    case 24: return 6;
    default: return BITMAP_FORMAT_RGBA32;
    }
}

// Copying through memcpy lets a field be read at any byte position, with no alignment or aliasing
// rule to keep.
template <typename T>
T TBitmap_Read(const uint8_t* block, size_t at)
{
    T value;
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

template <typename T>
void TBitmap_Write(uint8_t* block, size_t at, T value)
{
    std::memcpy(block + at, &value, sizeof value);
}

// A zeroed block with its header, or null when the size cannot be held.
uint8_t* TBitmap_NewBlock(int32_t width, int32_t height, int32_t format, size_t* size)
{
    // A negative size would turn into a huge one in the casts below. Zero passes and gives a block
    // of header alone. A 3 by 2 image in format 6 has a pitch of 9, so 18 pixel bytes and a block
    // of 70.
    if (width < 0 || height < 0) return nullptr;
    const size_t pixels = static_cast<size_t>(Bitmap_RowPitch(format, width)) * static_cast<size_t>(height);
    *size = kBitmapBlockPixelOffset + pixels;
    auto* block = new (std::nothrow) uint8_t[*size]();
    if (block == nullptr) return nullptr;
    TBitmap_Write<uint32_t>(block, kTBitmapOffsetField, static_cast<uint32_t>(kBitmapBlockPixelOffset));
    TBitmap_Write<uint32_t>(block, kTBitmapHeaderSizeField, 40);
    TBitmap_Write<int32_t>(block, kTBitmapWidthField, width);
    TBitmap_Write<int32_t>(block, kTBitmapHeightField, height);
    TBitmap_Write<uint16_t>(block, kTBitmapPlanesField, 1);
    TBitmap_Write<uint16_t>(block, kTBitmapBitsField, static_cast<uint16_t>(TBitmap_BitsPerPixel(format)));
    return block;
}

// A block whose header promises no more pixels than it holds.
bool TBitmap_BlockIsWhole(const uint8_t* block, size_t size, int32_t format)
{
    if (block == nullptr || size < kBitmapBlockPixelOffset) return false;
    const uint32_t offset = TBitmap_Read<uint32_t>(block, kTBitmapOffsetField);
    const int32_t width = TBitmap_Read<int32_t>(block, kTBitmapWidthField);
    const int32_t height = TBitmap_Read<int32_t>(block, kTBitmapHeightField);
    // The offset is compared first so that size - offset below cannot wrap round to a huge number.
    if (width < 0 || height < 0 || offset > size) return false;
    const uint64_t need = static_cast<uint64_t>(Bitmap_RowPitch(format, width)) * static_cast<uint64_t>(height);
    return need <= size - offset;
}

}  // namespace

// Rows are packed without padding to four bytes. Ten pixels of format 1 take (10 + 7) / 8 = 2
// bytes, and five of format 2 take 3.
int32_t Bitmap_RowPitch(int32_t format, int32_t width)
{
    if (width <= 0) return 0;
    switch (format) {
    case 1: return (width + 7) / 8;
    case 2: return (width + 1) / 2;
    case 3: return width;
    case 4:
    case 5: return width * 2;
    case 6: return width * 3;
    default: return width * 4;
    }
}

TBitmap::~TBitmap() { delete[] m_block; }

TBitmap* TBitmap_Create() { return new TBitmap(); }

void TBitmap::UpdatePitch() { m_pitch = Bitmap_RowPitch(m_format, m_width); }

// The block is left alone here; the next Lock finds out whether it still holds enough for the new
// pitch.
void TBitmap::SetWidth(int32_t width)
{
    m_width = width;
    Changed();
    UpdatePitch();
}

void TBitmap::SetHeight(int32_t height)
{
    m_height = height;
    Changed();
    UpdatePitch();
}

void TBitmap::SetFormat(int32_t format)
{
    m_format = format;
    Changed();
    UpdatePitch();
}

// The caller keeps row within the height, since only the whole image is measured against the
// block. Pointers from an earlier Lock die when this one replaces the block.
uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowAddress, int32_t* pitch)
{
    // A size or format changed since the block was made gets a new block
    // rather than rows that run past the old one.
    if (m_block != nullptr) {
        // A height below zero counts as no rows, as its cast would be enormous. Going from 100 by
        // 100 to 200 by 100 at 32 bits needs 52 + 80000 bytes against the 40052 held, so the old
        // pixels are dropped and a zeroed block follows.
        const auto rows = static_cast<uint64_t>(m_pitch) * static_cast<uint64_t>(m_height > 0 ? m_height : 0);
        if (static_cast<uint64_t>(m_pixels - m_block) + rows > m_blockSize) Clear();
    }
    if (m_block == nullptr) {
        m_block = TBitmap_NewBlock(m_width, m_height, m_format, &m_blockSize);
        if (m_block == nullptr) return nullptr;
        m_pixels = m_block + kBitmapBlockPixelOffset;
        Changed();
    }
    if (rowAddress != nullptr) *rowAddress = m_pixels + static_cast<ptrdiff_t>(row) * m_pitch;
    if (pitch != nullptr) *pitch = m_pitch;
    return m_pixels;
}

// Size, format and pitch survive, so a later Lock makes a fresh zeroed block of the same shape.
void TBitmap::Clear()
{
    delete[] m_block;
    m_block = nullptr;
    m_pixels = nullptr;
    m_blockSize = 0;
    Changed();
}

// Makes a deep copy. If the other bitmap has no usable block, only its size and format are taken,
// and the next Lock makes blank pixels.
void TBitmap::Assign(const IBitmap* other)
{
    // Without this test Clear would delete the very block about to be copied.
    if (other == this) return;
    Clear();
    if (other == nullptr) return;
    m_format = other->GetFormat();
    m_width = other->GetWidth();
    m_height = other->GetHeight();
    size_t size = 0;
    const uint8_t* block = other->GetBlock(&size);
    if (block == nullptr || size < kBitmapBlockPixelOffset) {
        UpdatePitch();
        return;
    }
    // The depth in the block decides the format, overriding what GetFormat gave, so that the check
    // and the pitch agree with the stored rows.
    const int32_t format = TBitmap_FormatFromBits(TBitmap_Read<uint16_t>(block, kTBitmapBitsField));
    if (!TBitmap_BlockIsWhole(block, size, format)) {
        UpdatePitch();
        return;
    }
    m_block = new uint8_t[size];
    std::memcpy(m_block, block, size);
    m_blockSize = size;
    m_format = format;
    // The rows are read by the block's own header.
    m_width = TBitmap_Read<int32_t>(block, kTBitmapWidthField);
    m_height = TBitmap_Read<int32_t>(block, kTBitmapHeightField);
    m_pixels = m_block + TBitmap_Read<uint32_t>(m_block, kTBitmapOffsetField);
    UpdatePitch();
    Changed();
}

// The block must come from new[], as it is released with delete[], at once if it is refused. A
// refused block leaves the bitmap empty with its former size. The format is set to 32 bits
// whatever depth the header names.
void TBitmap::Attach(uint8_t* block, size_t size)
{
    Clear();
    // A block whose header does not fit what it holds is not kept.
    if (!TBitmap_BlockIsWhole(block, size, BITMAP_FORMAT_RGBA32)) {
        delete[] block;
        return;
    }
    m_block = block;
    m_blockSize = size;
    m_pixels = block + TBitmap_Read<uint32_t>(block, kTBitmapOffsetField);
    m_width = TBitmap_Read<int32_t>(block, kTBitmapWidthField);
    m_height = TBitmap_Read<int32_t>(block, kTBitmapHeightField);
    m_format = BITMAP_FORMAT_RGBA32;
    UpdatePitch();
}

// The pointer stays owned by the bitmap and lasts until the block is cleared or replaced.
const uint8_t* TBitmap::GetBlock(size_t* size) const
{
    if (size != nullptr) *size = m_blockSize;
    return m_block;
}

BitmapLoader::~BitmapLoader() { delete[] m_block; }

// The source must hold width * height * 4 bytes with no gaps between rows; null gives an all-zero
// image.
BitmapLoader* BitmapLoader::CreateFromPixels(const void* pixels, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return nullptr;
    size_t size = 0;
    uint8_t* block = TBitmap_NewBlock(width, height, BITMAP_FORMAT_RGBA32, &size);
    if (block == nullptr) return nullptr;
    if (pixels != nullptr) std::memcpy(block + kBitmapBlockPixelOffset, pixels, size - kBitmapBlockPixelOffset);
    auto* loader = new BitmapLoader();
    loader->m_block = block;
    loader->m_blockSize = size;
    loader->m_frameCount = 1;
    return loader;
}

// Attach takes ownership of the copy, so the returned bitmap may outlive the loader and be changed
// without touching its block.
IBitmap* BitmapLoader::GetFrame(int32_t index)
{
    if (index < 0 || index >= m_frameCount || m_block == nullptr) return nullptr;
    auto* copy = new uint8_t[m_blockSize];
    std::memcpy(copy, m_block, m_blockSize);
    auto* bitmap = new TBitmap();
    bitmap->Attach(copy, m_blockSize);
    return bitmap;
}
