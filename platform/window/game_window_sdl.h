// The SDL window behind a game window, for the platform's own graphics code.
#pragma once

#include <SDL.h>

struct GameWindow;

SDL_Window* GameWindow_Sdl(GameWindow* window);
