// The frame target's copy of the application surface, made only when it is
// needed. Putting the surface on the window at the end of the frame is, in
// the common case, a copy into the frame target that nothing but the
// present reads: the present can take the surface itself. The copy is
// recorded instead of made, and made the moment anything reads the frame
// target, draws on it, or changes the surface; a full clear of the frame
// target makes it unneeded. When the surface itself is about to be cleared
// whole, the two trade device textures instead: the frame target takes the
// picture and the surface the frame target's old texture, which the clear
// overwrites.
//
// A whole colour clear of the frame target waits the same way: the room's
// drawing clears the frame target before putting the surface on it, and
// when the put is a copy over all of it, the clear would only have given the
// driver a frame's worth of pixels to write that nothing reads. It is made
// the moment anything reads the frame target, draws on it or writes into it.
//
// The window can also stand in for the application surface: while the room
// is drawn, a surface the window's size whose drawing begins with a whole
// clear has its picture drawn straight on the back buffer, which the put and
// the present then find there (RenderDevice::StandInForTexture). Anything
// that needs the surface as a texture makes the device copy the picture into
// it first, so every read sees the same pixels. Two pictures can be let go
// for speed: the frame target's old picture, which the window draws over
// when the room's drawing clears the surface (the room clears the frame
// target whole later in the frame), and, where a present does not keep the
// window's picture, the surface's picture at the present (the next frame's
// room drawing clears it whole). The read paths themselves say whether that
// holds: a read, copy or draw that finds a let-go picture marks that the
// run needs its pictures (FrameCopy_PictureNeeded), and from then on the
// window keeps both.
#pragma once

#include "platform/graphics/render_device.h"

struct Texture;

// Records that the frame target should now hold the pixels of the source,
// a plain texture of the frame target's size and format.
void FrameCopy_Defer(Texture* source);
// The texture whose pixels the frame target stands for, or null.
Texture* FrameCopy_Source();
// Makes the recorded copy now.
void FrameCopy_Settle();
// Takes a whole colour clear of the bound targets, made through the device
// as a clear colour of 0..1 channels, when the frame target is the only
// colour target bound: recorded in place of made. False where the caller
// must make it.
bool FrameCopy_DeferClear(const float colour[4]);
// Forgets the recorded copy without making it.
void FrameCopy_Forget();
// Forgets the recorded copy and whatever the window stood in for.
void FrameCopy_Reset();

// Before the device draws into the bound targets.
void FrameCopy_BeforeDraw();
// Before the device clears the bound targets (whole, the colour too when asked).
void FrameCopy_BeforeClear(bool colour);
// Before the texture's pixels are read, written other than through the bound
// targets, or its device texture is let go.
void FrameCopy_BeforeRead(const Texture* texture);
void FrameCopy_BeforeWrite(const Texture* texture);
void FrameCopy_BeforeRelease(const Texture* texture);

// What the present copies onto the window: the source of a recorded copy,
// else the frame target.
TextureHandle FrameCopy_PresentTexture();

// The surface the window may stand in for from its next whole clear until
// revoked with null; each frame's room drawing allows it anew.
void FrameCopy_AllowStandIn(Texture* surface);
// Whether something found a picture the window had let go: from then on
// (until FrameCopy_Reset) the window keeps every picture.
bool FrameCopy_PictureNeeded();
// What game code names, noted as its functions are linked: a game naming a
// screen save keeps the frame target's picture, and one naming a function
// that reads or draws on surfaces or the screen, or changes how a room
// clears, keeps the surface's at the present, from its first frame. (The
// read paths catch a read the names miss, from its second use on.)
void FrameCopy_ForgetGameFunctions();
void FrameCopy_NoteGameFunction(const char* name);
// Before the frame goes on the window: a frame whose surface had to leave
// the window before the present makes the next frames keep to the texture.
// Where the present loses the window's picture, the picture is copied into
// the surface first unless nothing can read it before the next frame clears
// the surface whole: the window stood in from a whole clear of this frame's
// room drawing, game code names nothing that reads the surface, nothing has
// yet found a let-go picture, and the run allowed it for this frame (FrameCopy_AllowDropAtPresent).
// The picture put on the window is noted as the one shown (FrameCopy_ShownPicture).
void FrameCopy_BeforePresent();
// Whether the run reads nothing back after this frame's present (no
// screenshot or captured last frame), so that its picture may go with the
// present; the next present forgets it.
void FrameCopy_AllowDropAtPresent(bool allowed);

// The texture holding the picture last put on the window, for a game that
// names a modal dialog (show_message, show_question, get_string,
// get_integer): the dialog shows it behind itself, as the window showed it
// when the dialog opened, however far the next frame's drawing has got.
// Null when the picture was let go (the frame target was remade, or the
// game names no modal dialog). Such a game's surface never draws straight
// on the window, so the picture is always in a texture at the present.
Texture* FrameCopy_ShownPicture();
