// CBitmap32: a CPU image of 32-bit pixels, alpha in the top byte (a pixel
// is opaque when its value is above 0x00FFFFFF). Sprites keep one per frame
// of a run-time sprite, and masks and bounding boxes are worked out from it.
#pragma once

#include <cstdint>

class CBitmap32 {
public:
    // width x height pixels, all zero.
    CBitmap32(int32_t width, int32_t height);
    // A copy of the pixels given (width x height of them).
    CBitmap32(int32_t width, int32_t height, const uint32_t* pixels);
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    uint32_t* Pixels() { return m_pixels; }
    const uint32_t* Pixels() const { return m_pixels; }
    // The smallest and largest column and row whose pixel has a non-zero
    // alpha; false (nothing written) when there is none.
    bool ComputeOpaqueBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t* m_pixels = nullptr;
};
