// The start-up splash: "splash.png" in the game folder, fitted into the
// window with bars where the shapes differ, for five frames.
#pragma once

#include <cstdint>

bool Splash_Exists();
// Draws the splash for start-up frame `frame`; -1 frees it.
void Splash_Draw(int32_t frame);

// Where the image lies in a window of the given size, as fractions of the
// window: left, top, right, bottom.
struct SplashFit {
    float left, top, right, bottom;
};
SplashFit Splash_Fit(float windowWidth, float windowHeight, float imageWidth, float imageHeight);

// Tests shorten the pause between splash frames.
extern int32_t g_SplashFramePauseMs;

// The start-up splash image, drawn for its five frames when the game folder has one.
void Shell_ShowSplash();
