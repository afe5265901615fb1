/*
 * Allocates, fills and frees the pixel block of a CPU image and finds the bounds of its visible
 * pixels. Negative sizes become 0, and the copying constructor delegates to the zeroing one, so a
 * null source leaves the image blank.
 */
#include "runner/gfx/bitmap32.h"

#include <cstring>

CBitmap32::CBitmap32(int32_t width, int32_t height)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0)
{
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    m_pixels = new uint32_t[count > 0 ? count : 1]();
}

CBitmap32::CBitmap32(int32_t width, int32_t height, const uint32_t* pixels) : CBitmap32(width, height)
{
    if (pixels != nullptr)
        std::memcpy(m_pixels, pixels, static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
}

CBitmap32::~CBitmap32() { delete[] m_pixels; }

bool CBitmap32::ComputeOpaqueBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const
{
    // The bounds start inside out, so the first pixel with non-zero alpha sets all four; x1 still
    // at -1 means none was found.
    int32_t x0 = m_width, y0 = m_height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint32_t* row = m_pixels + static_cast<size_t>(y) * static_cast<size_t>(m_width);
        for (int32_t x = 0; x < m_width; ++x) {
            if ((row[x] >> 24) == 0) continue;
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            y1 = y;
        }
    }
    if (x1 < 0) return false;
    *left = x0;
    *top = y0;
    *right = x1;
    *bottom = y1;
    return true;
}
