// What the in-window form offers beyond the provider: drawing a dialog over
// the frame, and a look at each frame of a modal dialog (tests).
#pragma once

class DialogView;

// Draws the dialog into the frame target, over what it holds, in window
// pixels (an asynchronous dialog over the running game); dim darkens the
// frame first. The game's matrices, viewport, render
// states and targets are put back afterwards.
void Dialog_DrawOverFrame(const DialogView& view, bool dim);

// Called on each frame of a modal in-window dialog once the dialog's picture
// is on the window (the back buffer holds it where the present keeps it);
// it may hand the view events.
using DialogFrameObserver = void (*)(DialogView& view);
extern DialogFrameObserver g_DialogFrameObserver;
