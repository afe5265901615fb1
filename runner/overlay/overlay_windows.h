// The overlay's windows, each switched by one bit of the flags word and
// listed in the "Debug" menu: FPS, Log, Audio, Memory, Texture and DebugView,
// drawn in that order. The flags word is authoritative: every frame copies it
// into the windows' open flags before the menu bar, and copies the open flags
// (changed by the menu or a close button) back after rendering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImDrawList;
struct ImDrawCmd;

struct QWDebugWindowBase {
    QWDebugWindowBase(const char* name, uint32_t bit) : name(name), bit(bit) {}
    virtual ~QWDebugWindowBase() = default;
    QWDebugWindowBase(const QWDebugWindowBase&) = delete;
    QWDebugWindowBase& operator=(const QWDebugWindowBase&) = delete;

    virtual void ReadOpenFlag();
    // The next window's collapsed state and background alpha.
    virtual void PrepareWindow();
    virtual void DrawContent() = 0;
    virtual void AfterDraw() {}
    // Called by every DrawContent that opens a window, just before its End.
    virtual void RecordCollapsed();
    virtual void WriteOpenFlag();

    QWDebugWindowBase* next = nullptr;
    std::string name;  // the "Debug" menu's label
    bool open = false;
    uint32_t bit;
};

// Makes the six windows afresh, linked in their order.
void OverlayWindows_Create();
QWDebugWindowBase* OverlayWindows_First();
// The window with the bit; null before OverlayWindows_Create.
QWDebugWindowBase* OverlayWindows_Find(uint32_t bit);

// A scrolling history of points: appended until full, then written round.
struct ScrollingBuffer {
    int32_t maxSize = 2000;
    int32_t offset = 0;
    std::vector<float> xy;  // x, y pairs
    ScrollingBuffer() { xy.reserve(static_cast<size_t>(maxSize) * 2); }
    void AddPoint(float x, float y);
    int32_t Count() const { return static_cast<int32_t>(xy.size() / 2); }
};

// The windows' kinds, for the frame and for tests.
QWDebugWindowBase* OverlayWindows_MakeFps();
QWDebugWindowBase* OverlayWindows_MakeLog();
QWDebugWindowBase* OverlayWindows_MakeAudio();
QWDebugWindowBase* OverlayWindows_MakeMemory();
QWDebugWindowBase* OverlayWindows_MakeTexture();
QWDebugWindowBase* OverlayWindows_MakeDebugView();

// What tests read of the windows' state.
int32_t OverlayMemory_SampleCount(const QWDebugWindowBase* memory);
// The figures of the Memory window's last sample, in bytes.
void OverlayMemory_LastFigures(const QWDebugWindowBase* memory, int64_t* allocated, int64_t* available);
// The Texture window's slider end (the last page) and a group's name
// ("<unknown>" for an index outside the table).
int32_t OverlayTexture_LastIndex();
const char* OverlayTexture_GroupName(int32_t group);

// The Texture window's draw-list callbacks, run by the renderer in draw
// order; each command's user data is the window's TextureViewStates. Save
// keeps the stage-0 magnification and minification filters and sets point
// sampling (restore puts them back); SaveBlend keeps the four blend factors,
// AlphaBlend scales what lies under the image by the texture's alpha, and
// RestoreBlend puts them back.
struct TextureViewStates {
    uint32_t blend[4] = {};
    uint32_t sampler[2] = {};
};
void TextureView_SaveSampler(const ImDrawList* list, const ImDrawCmd* command);
void TextureView_RestoreSampler(const ImDrawList* list, const ImDrawCmd* command);
void TextureView_SaveBlend(const ImDrawList* list, const ImDrawCmd* command);
void TextureView_AlphaBlend(const ImDrawList* list, const ImDrawCmd* command);
void TextureView_RestoreBlend(const ImDrawList* list, const ImDrawCmd* command);
// The tooltip's zoomed region of an image of w x h at p, for the mouse at m:
// a square of side 128 / 2^zoom centred on the mouse and kept inside the
// image, as texture coordinates; and the tooltip's side, min(64 x 2^zoom, 256).
struct TextureZoomRegion {
    float u0, v0, u1, v1;
    float side;
};
TextureZoomRegion OverlayTexture_ZoomRegion(float px, float py, float w, float h, float mx, float my, int32_t zoom);
