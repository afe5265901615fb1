// Decoding encoded images (PNG, GIF, JPEG and the packer's "fioq" and
// "2zoq") into 32-bit pixels: bytes R, G, B, A, rows from the top. Every
// routine works on its own per-call state, so decodes may run on any thread
// at once. A decoder's pixels are freed with that decoder's free routine.
#pragma once

#include <cstdint>

// An image of any size decodes, memory allowing; the texture layer decides
// what a texture can hold, and a failed allocation fails the decode. Damaged
// data claims no more memory than it fills: pixels are allocated as their
// rows arrive or against what the data can hold, and a GIF's screen, which
// its one image need not fill, once the whole file has been read.

// True when width x height is a size at all: both sides positive and within
// 32 bits.
bool Image_SizeAllowed(int64_t width, int64_t height);
// A block of width x height pixels from the memory manager (zeroed when
// asked), or null when there is no memory for it.
uint8_t* Image_AllocPixels(int32_t width, int32_t height, bool clear);

// The pixels of an image whose rows arrive one by one: the block covers the
// rows reached so far (doubling as it grows), new rows zero, and becomes the
// whole image at Finish. Any step fails (false) when there is no memory;
// the block is then freed with the rest. A pixel is 4 bytes unless the
// rows hold something else (a GIF's colour indices, a byte each).
class ImageRows {
public:
    ImageRows(int32_t width, int32_t height, int32_t bytesPerPixel = 4)
        : m_width(width), m_height(height), m_bytesPerPixel(bytesPerPixel)
    {
    }
    ~ImageRows();
    ImageRows(const ImageRows&) = delete;
    ImageRows& operator=(const ImageRows&) = delete;

    // Row y, which must lie below the height, made to exist; null without memory.
    uint8_t* Row(int32_t y);
    // Every row made to exist; false without memory.
    bool Finish();
    // The block, now the caller's (Image_FreePixels).
    uint8_t* Take();

private:
    bool Reach(int64_t rows);

    int32_t m_width;
    int32_t m_height;
    int32_t m_bytesPerPixel;
    int64_t m_rows = 0;
    uint8_t* m_pixels = nullptr;
};

// The global texture scale (a power of two, 1 by default): PNG pages decoded
// with "apply scale" are halved while it is 2 or more.
void Image_SetGlobalTextureScale(int32_t scale);
int32_t Image_GetGlobalTextureScale();

// Size readers: nothing is decoded. True with the sizes set, else false
// with both set to -1.
bool Image_GetPNGSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);
bool Image_GetQOISize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);
bool Image_GetGIFSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);
bool Image_GetJPEGSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);

// Decoders: the pixels, or null with both sizes -1. The flag arguments of
// the QOI, GIF and JPEG decoders are not used. With bleed, transparent GIF
// pixels take the mean colour of their opaque neighbours, so filtering at
// the edge of a shape does not pull in the colour-map colour of the hole.
uint8_t* Image_DecodePNG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool applyScale);
uint8_t* Image_DecodeQOI(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool flag);
uint8_t* ReadGIF(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool flag, bool bleed);
// A fatal libjpeg error fails the decode and is then raised as a runtime
// error with the library's text; the decode jobs, which run where nothing
// can be raised, read through the second form, which only fails.
uint8_t* ReadJPEG(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height, bool flag);
uint8_t* ReadJPEGWithoutRaising(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height);

void Image_FreePNG(uint8_t* pixels);
void Image_FreeQOI(uint8_t* pixels);
void Image_FreeGIF(uint8_t* pixels);
void Image_FreeJPEG(uint8_t* pixels);
// Frees the pixels of any decoder.
void Image_FreePixels(uint8_t* pixels);

// Shrinks width x height pixels of source into newWidth x newHeight pixels of
// destination, each output pixel the mean of a 2 x 2 block (the last row and
// column repeat at the edge). Source and destination may be the same block
// when the new size is not larger.
void Image_Downscale(int32_t newWidth, int32_t newHeight, uint8_t* destination, int32_t width, int32_t height,
                     const uint8_t* source);

// Halves the image in place while the global scale allows: used by the PNG
// decoder and its job.
void Image_ApplyGlobalScale(uint8_t* pixels, int32_t* width, int32_t* height);

// Decode jobs on the job manager's workers. The completion gets the pixels
// (its own to free with the kind's free routine) or null with sizes -1,
// and the user value, on the worker thread. False, with nothing queued,
// without data or completion, or when no job could be queued. taskToken -1
// for none.
using ImageDecodeCompletion = void (*)(uint8_t* pixels, int32_t width, int32_t height, uint64_t user);
bool Image_QueueDecodePNG(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                          int32_t taskToken, bool applyScale);
bool Image_QueueDecodeQOI(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                          int32_t taskToken, bool applyScale);
bool Image_QueueDecodeGIF(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                          int32_t taskToken, bool applyScale);
bool Image_QueueDecodeJPEG(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                           int32_t taskToken, bool applyScale);
// The job for data of any decodable kind (by its first bytes); false for
// other data.
bool Image_QueueDecode(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                       int32_t taskToken, bool applyScale);
