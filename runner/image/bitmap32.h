// CBitmap32: a CPU image of 32-bit pixels, alpha in the top byte (a pixel
// is opaque when its value is above 0x00FFFFFF). Sprites keep one per frame
// of a run-time sprite, masks and bounding boxes are worked out from it, and
// images from loaders and screenshots arrive as one.
#pragma once

#include <cstdint>

class IBitmap;

class CBitmap32 {
public:
    // width x height pixels, all zero.
    CBitmap32(int32_t width, int32_t height);
    // A copy of the pixels given (width x height of them).
    CBitmap32(int32_t width, int32_t height, const uint32_t* pixels);
    // Every pixel the colour 0xBBGGRR made opaque, as a 0xAARRGGBB word;
    // each side at least 1.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    // From a loaded image. Without `decoded`, a 24- or 32-bit bitmap (others
    // converted first) becomes opaque pixels; with it, 32-bit rows are
    // taken with their own alpha and any other format leaves this invalid.
    // Then the background (the bottom-left pixel's colour) is cleared and
    // the edges next to transparent pixels softened, when asked.
    CBitmap32(const IBitmap* bitmap, bool removeBackground, bool smooth, bool decoded = false);
    // A copy of the source's width x height rectangle at (x, y); invalid when
    // the source is, or the rectangle passes its right or bottom edge.
    CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height);
    CBitmap32(const CBitmap32& other);
    CBitmap32& operator=(const CBitmap32&) = delete;
    virtual ~CBitmap32();

    bool IsValid() const { return m_valid; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint64_t ByteSize() const { return m_byteSize; }
    uint32_t* Pixels() { return m_pixels; }
    const uint32_t* Pixels() const { return m_pixels; }

    void Assign(const CBitmap32& other);
    // The smallest and largest column and row whose pixel has a non-zero
    // alpha; false (nothing written) when there is none.
    bool ComputeOpaqueBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
    // Over the part both cover, alpha becomes at most the mask's brightness.
    void ApplyAlphaFromBitmap(const CBitmap32& mask);
    // Nearest-neighbour resampling to a new size.
    void Resize(int32_t width, int32_t height);
    // A new 32-bit bitmap holding these pixel words; null when invalid.
    IBitmap* ToIBitmap() const;

private:
    void Allocate(int32_t width, int32_t height);
    void FromOpaqueRows(IBitmap* bitmap);
    bool FromDecodedRows(IBitmap* bitmap);
    void RemoveBackground();
    void Smooth();

    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint64_t m_byteSize = 0;
    uint32_t* m_pixels = nullptr;
};
