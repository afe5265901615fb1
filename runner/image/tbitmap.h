// Images handed between loaders, the screenshot path and the sprite code:
// the IBitmap interface over a device-independent bitmap block (a 52-byte
// prefix, then rows of the row pitch), its implementation TBitmap, and
// BitmapLoader, which hands out the frames of a block it holds.
#pragma once

#include <cstddef>
#include <cstdint>

// Pixel formats and their bits per pixel: 1 (1), 2 (4), 3 (8), 4 (15),
// 5 (16), 6 (24), 7 (32); any other code is treated as 7.
constexpr int32_t BITMAP_FORMAT_RGB24 = 6;
constexpr int32_t BITMAP_FORMAT_RGBA32 = 7;

// The block's prefix: where its pixels start and how its header reads.
constexpr size_t kBitmapBlockPixelOffset = 52;

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() const = 0;
    // The pixel base (a block is made on first use); the row's address and
    // the row pitch through the out arguments. Null when the size is unusable.
    virtual uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* pitch) = 0;
    virtual void Unlock(void* lockHandle) = 0;
    virtual void Assign(const IBitmap* other) = 0;
    virtual void Clear() = 0;
    virtual int64_t GetTag() const = 0;
    // Takes the block as its own, without a copy.
    virtual void Attach(uint8_t* block, size_t size) = 0;
    // The whole block, null while there is none.
    virtual const uint8_t* GetBlock(size_t* size) const = 0;
};

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool Load(const void* data, size_t size) = 0;
    virtual int32_t GetFrameCount() const = 0;
    // A new bitmap the caller deletes, or null.
    virtual IBitmap* GetFrame(int32_t index) = 0;
};

// Row pitch of a width in a format. Sub-byte formats round up to whole bytes.
int32_t Bitmap_RowPitch(int32_t format, int32_t width);

class TBitmap final : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return m_height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() const override { return m_format; }
    uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* pitch) override;
    void Unlock(void*) override {}
    void Assign(const IBitmap* other) override;
    void Clear() override;
    int64_t GetTag() const override { return m_tag; }
    void Attach(uint8_t* block, size_t size) override;
    const uint8_t* GetBlock(size_t* size) const override;

    // Goes up by one on every change of size, format or contents.
    int32_t ChangeCount() const { return m_changes; }

private:
    void UpdatePitch();
    void Changed() { ++m_changes; }

    uint8_t* m_block = nullptr;
    int64_t m_tag = 0;
    uint8_t* m_pixels = nullptr;
    size_t m_blockSize = 0;
    int32_t m_format = BITMAP_FORMAT_RGBA32;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pitch = 0;
    int32_t m_changes = -1;
};

TBitmap* TBitmap_Create();

class BitmapLoader final : public IBitmapLoader {
public:
    BitmapLoader() = default;
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool Load(const void*, size_t) override { return false; }
    int32_t GetFrameCount() const override { return m_frameCount; }
    IBitmap* GetFrame(int32_t index) override;

    // One frame of 32-bit pixels; null for an unusable size.
    static BitmapLoader* CreateFromPixels(const void* pixels, int32_t width, int32_t height);

private:
    uint8_t* m_block = nullptr;
    size_t m_blockSize = 0;
    int32_t m_frameCount = 0;
};

inline BitmapLoader* BitmapLoader_CreateFromPixels(const void* pixels, int32_t width, int32_t height)
{
    return BitmapLoader::CreateFromPixels(pixels, width, height);
}
