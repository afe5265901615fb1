// The overlay's windows, each switched by one bit of the flags word and
// listed in the "Debug" menu: FPS, Log, Audio, Memory, Texture and DebugView,
// drawn in that order. The flags word is authoritative: every frame copies it
// into the windows' open flags before the menu bar, and copies the open flags
// (changed by the menu or a close button) back after rendering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
int32_t OverlayFps_FramesToSkip(const QWDebugWindowBase* fps);
int32_t OverlayMemory_SampleCount(const QWDebugWindowBase* memory);
// The Texture window's slider end (the last page) and a group's name
// ("<unknown>" for an index outside the table).
int32_t OverlayTexture_LastIndex();
const char* OverlayTexture_GroupName(int32_t group);
