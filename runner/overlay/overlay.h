// The debug overlay's user interface over the interface library: the
// context and its two back ends (input handed over from the runner's key and
// mouse state; draw lists rendered through the runner's vertex batcher), the
// menu bar, the windows in their order, and the log text every console line
// is copied into. The lower layers reach it through g_DebugOverlayHooks
// (runner/debug/debug_overlay.h), which Overlay_InstallHooks sets.
// Everything but DebugOverlay_AppendLog runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

struct ImDrawData;
struct ImGuiTextBuffer;
struct Texture;

void Overlay_InstallHooks();

// What the frame reads of the window and the input layer; tests stand in
// their own. Buttons are the runner's 1 left, 2 right, 3 middle.
struct OverlayPlatform {
    void (*windowSize)(int32_t* width, int32_t* height);
    void (*mouse)(float* x, float* y);
    bool (*keyDown)(int32_t code);
    bool (*buttonDown)(int32_t button);
    double (*deltaSeconds)();
    // The heap's allocated and free bytes for the Memory window; none reads
    // the runner's memory figures (bytes in use, free bytes of its pools).
    void (*heap)(int64_t* allocated, int64_t* available) = nullptr;
};
// The platform in use.
const OverlayPlatform& Overlay_Platform();
// Where the draw lists go: the batcher and the device, or a test's own.
struct OverlayRenderer {
    // The render states and matrices kept; pixel space over the window; and
    // back, the scissor rectangle reset to the window.
    void (*saveState)();
    void (*setupState)(int32_t width, int32_t height);
    void (*restoreState)(int32_t width, int32_t height);
    void (*flush)();
    void (*setScissor)(int32_t x, int32_t y, int32_t width, int32_t height);
    // Triangle-list vertices of the 24-byte textured format.
    void* (*allocVerts)(Texture* texture, int32_t count);
    // An RGBA image of the font atlas; and a texture no longer used.
    Texture* (*createTexture)(const uint8_t* pixels, int32_t width, int32_t height);
    void (*freeTexture)(Texture* texture);
};
// Null puts the runner's own back.
void Overlay_SetPlatform(const OverlayPlatform* platform);
void Overlay_SetRenderer(const OverlayRenderer* renderer);

// The frame (the hooks' targets).
void Overlay_Init();
void Overlay_BeginFrame();
void Overlay_Draw();
bool Overlay_WantsKeyboard();
bool Overlay_WantsMouse();
void Overlay_AddInputCharacter(uint32_t character);
bool Overlay_Initialised();
// The interface's context and its font texture go; the next Overlay_Init
// starts afresh. The runner keeps its overlay for the whole process; tests
// that compare what it draws start each from nothing, and from then on the
// process's contexts read and write no settings file (the windows' places).
void Overlay_DestroyContext();
void Overlay_ReleaseFontTexture();
// The library frame is over (rendered): the next frame start begins another.
void Overlay_EndFrameBegun();
// Texture binds since this frame started.
uint32_t Overlay_FrameTextureBinds();

// The game's version (major, minor, revision, build), which the menu bar
// shows beside the game's name once a game header is loaded.
void Overlay_SetGameVersion(int32_t major, int32_t minor, int32_t revision, int32_t build);
// The menu bar's game part, " - v1.2.3.4 Name"; empty before a header is read.
void Overlay_GameTitle(char* out, size_t size);

// The renderer back end.
void DebugOverlay_RenderDrawData(ImDrawData* data);
bool DebugOverlay_CreateFontsTexture();
Texture* Overlay_FontTexture();

// A font file's glyphs to merge into the overlay's font at the next frame
// start; the data (made with new[]) passes to the overlay. Kinds 0 Greek,
// 1 Korean, 2 Japanese, 3 Chinese, 4 Chinese (simplified common), 5 Cyrillic,
// 6 Thai, 7 Vietnamese; any other the Latin range.
void DebugOverlay_QueueFontGlyphs(uint8_t* data, uint32_t size, uint32_t pixelSize, int32_t kind);

// The log text: every console line, its oldest lines dropped once it is
// past OVERLAY_LOG_LIMIT characters. It never stays past the limit: with no
// line break to cut at, a long line loses its start. Any thread may append;
// readers hold the lock.
constexpr int32_t OVERLAY_LOG_LIMIT = 10240;
void DebugOverlay_AppendLog(const char* line);
std::mutex& Overlay_LogMutex();
ImGuiTextBuffer& Overlay_LogText();
void Overlay_ClearLog();
