// The device textures' view of the decoders: one entry per kind of encoded
// data, chosen by the data's first word.
#include "runner/gfx/texture/image_decode_kinds.h"

#include "runner/gfx/texture/texture_internal.h"
#include "runner/image/image_decode.h"

// Routes the size, decode and free calls for encoded images to the decoder of the given kind. A
// caller gets the size from the header, decodes when the pixels are needed, and frees them with
// the same kind, because each decoder has its own free routine. A kind without a case gives false
// or null with both sizes set to -1.
bool ImageData_GetSize(uint32_t kind, const uint8_t* data, uint32_t size, int32_t* width, int32_t* height)
{
    switch (kind) {
    case kImageKindPng: return Image_GetPNGSize(data, size, width, height);
    case kImageKindFioq:
    case kImageKind2zoq: return Image_GetQOISize(data, size, width, height);
    case kImageKindGif: return Image_GetGIFSize(data, size, width, height);
    case kImageKindJpeg: return Image_GetJPEGSize(data, size, width, height);
    // Only the size of ASTC data is available here: ImageData_Decode has no case for it and
    // returns null. The block format read along with the size is dropped.
    case kImageKindAstc: {
        uint32_t format = 0;
        if (AstcData_Read(data, size, width, height, &format)) return true;
        break;
    }
    default: break;
    }
    *width = -1;
    *height = -1;
    return false;
}

uint8_t* ImageData_Decode(uint32_t kind, const uint8_t* data, uint32_t size, bool applyScale, int32_t* width,
                          int32_t* height)
{
    switch (kind) {
    case kImageKindPng: return Image_DecodePNG(data, size, width, height, applyScale);
    case kImageKindFioq:
    case kImageKind2zoq: return Image_DecodeQOI(data, size, width, height, applyScale);
    case kImageKindGif: return ReadGIF(data, size, width, height, applyScale, true);
    case kImageKindJpeg: return ReadJPEG(data, size, width, height, applyScale);
    default: break;
    }
    *width = -1;
    *height = -1;
    return nullptr;
}

void ImageData_Free(uint32_t kind, uint8_t* pixels)
{
    switch (kind) {
    case kImageKindPng: Image_FreePNG(pixels); break;
    case kImageKindFioq:
    case kImageKind2zoq: Image_FreeQOI(pixels); break;
    case kImageKindGif: Image_FreeGIF(pixels); break;
    case kImageKindJpeg: Image_FreeJPEG(pixels); break;
    // An unknown kind frees nothing, which matches ImageData_Decode returning null for it.
    default: break;
    }
}
