// PNG files of RGBA8 pixels for surface_save, screen_save and sprite saves:
// the name is taken in the save area and missing folders of it are made.
#pragma once

#include <cstdint>

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
