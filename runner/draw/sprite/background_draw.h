// Drawing background assets (runner/assets/background.h holds the records).
#pragma once

#include <cstdint>

class CBackground;

// A part of the image; the angle in degrees, colours top-left first.
bool Background_DrawGeneral(const CBackground* background, float left, float top, float width, float height, float x,
                            float y, float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha);
