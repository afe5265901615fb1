// Shared by the frame-copy files of this folder only: the checks both the
// frame target's copy and the shown picture's keeping make, and the points
// at which the copy's code tells the keeping what is about to happen.
#pragma once

#include "platform/graphics/render_device.h"

struct Texture;
struct TextureResources;

// Whether the texture is one of the colour targets bound now.
bool FrameCopy_Bound(const Texture* texture);
// A single-sampled device texture exists.
bool FrameCopy_Plain(const TextureResources* resources);
bool FrameCopy_SameKind(const TextureDesc& a, const TextureDesc& b);

// The texture just put on the window holds the shown picture from now on.
void FrameShown_Presented(Texture* holder);
// Before the texture's pixels change. Whole: every pixel is overwritten and
// none read, so its device texture may be traded for another; true when it
// was, and then the caller rebinds the targets where it is bound.
bool FrameShown_BeforeWrite(const Texture* texture, bool whole);
// The texture's pixels were just copied whole into another.
void FrameShown_Copied(const Texture* from, const Texture* to);
void FrameShown_BeforeRelease(const Texture* texture);
void FrameShown_Reset();
