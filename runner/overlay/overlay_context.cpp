// The overlay's context, its platform back end (the runner's window, keys
// and mouse handed over once a frame) and the frame's start.
#include <cstring>
#include <imgui.h>
#include <string>

#include "platform/window/clipboard.h"
#include "runner/core/console.h"
#include "runner/core/frame_timing.h"
#include "runner/core/tconsole.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/debug2d/debug_2d.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/texture/texture.h"
#include "runner/input/io_state.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_keys.h"
#include "runner/overlay/overlay_windows.h"

namespace {

struct GlyphRequest {
    GlyphRequest* next;
    uint8_t* data;  // new[]
    uint32_t size;
    uint32_t pixelSize;
    int32_t kind;
};

bool s_initialised = false;
bool s_settingsFiles = true;  // cleared for good by a test reset
int32_t s_frameBegun = 0;
GlyphRequest* s_glyphRequests = nullptr;  // newest first
uint8_t s_platformData = 0;

void RunnerWindowSize(int32_t* width, int32_t* height) { GR_GetScreenSize(width, height); }
void RunnerMouse(float* x, float* y)
{
    *x = static_cast<float>(IO_GetWindowMouseX());
    *y = static_cast<float>(IO_GetWindowMouseY());
}
bool RunnerButton(int32_t button) { return IO_MouseButtonDown(button, 0); }
double RunnerDelta() { return static_cast<double>(Run_GetDeltaTime()) / 1000000.0; }

constexpr OverlayPlatform kRunnerPlatform = {RunnerWindowSize, RunnerMouse, IO_KeyDown, RunnerButton, RunnerDelta};
const OverlayPlatform* s_platform = &kRunnerPlatform;

const ImWchar* GlyphRanges(ImFontAtlas& atlas, int32_t kind)
{
    static const ImWchar kLatin[] = {0x0020, 0x00FF, 0};
    static const ImWchar kGreek[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0};
    switch (kind) {
        case 0: return kGreek;
        case 1: return atlas.GetGlyphRangesKorean();
        case 2: return atlas.GetGlyphRangesJapanese();
        case 3: return atlas.GetGlyphRangesChineseFull();
        case 4: return atlas.GetGlyphRangesChineseSimplifiedCommon();
        case 5: return atlas.GetGlyphRangesCyrillic();
        case 6: return atlas.GetGlyphRangesThai();
        case 7: return atlas.GetGlyphRangesVietnamese();
        default: return kLatin;
    }
}

uint32_t Big32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Whether the data holds a TrueType or OpenType font whose tables all lie
// inside it, with the tables the glyph rasteriser reads: it trusts the
// file's offsets, so nothing else is handed to it.
bool IsWholeFont(const uint8_t* data, uint32_t size)
{
    if (size < 12) return false;
    const uint32_t version = Big32(data);
    if (version != 0x00010000u && version != 0x74727565u && version != 0x4F54544Fu) return false;
    const uint32_t tables = static_cast<uint32_t>(data[4]) << 8 | data[5];
    if (12u + 16u * tables > size) return false;
    int32_t needed = 0;
    for (uint32_t i = 0; i < tables; ++i) {
        const uint8_t* record = data + 12 + 16 * i;
        const uint32_t offset = Big32(record + 8);
        const uint32_t length = Big32(record + 12);
        if (offset > size || length > size - offset) return false;
        const uint32_t tag = Big32(record);
        for (uint32_t wanted : {0x636D6170u, 0x68656164u, 0x68686561u, 0x686D7478u})  // cmap head hhea hmtx
            if (tag == wanted) ++needed;
    }
    return needed == 4;
}

void MergeGlyphRequests()
{
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    while (GlyphRequest* request = s_glyphRequests) {
        s_glyphRequests = request->next;
        if (!IsWholeFont(request->data, request->size)) {
            g_DebugConsole->Output("dbg_add_font_glyphs: the file is no font the overlay can read\n");
            delete[] request->data;
            delete request;
            continue;
        }
        if (atlas.Fonts.empty()) atlas.AddFontDefault();
        ImFontConfig config;
        config.MergeMode = true;
        // The atlas reads the file again whenever it is rebuilt, so it keeps
        // a copy of its own for as long as it lives.
        void* copy = IM_ALLOC(request->size);
        std::memcpy(copy, request->data, request->size);
        config.FontDataOwnedByAtlas = true;
        ImFont* font = atlas.AddFontFromMemoryTTF(copy, static_cast<int>(request->size),
                                                  static_cast<float>(request->pixelSize), &config,
                                                  GlyphRanges(atlas, request->kind));
        if (font != nullptr) ImGui::GetIO().FontDefault = font;
        atlas.Build();
        DebugOverlay_CreateFontsTexture();
        delete[] request->data;
        delete request;
    }
}

// The interface's copy and paste (text fields, a section's Copy and Paste,
// the Log window's Copy) go through the system clipboard, so what the player
// copies reaches other programs and what they copied elsewhere can be pasted.
void OverlayClipboard_Set(void* /*user*/, const char* text) { Clipboard_SetText(text); }

const char* OverlayClipboard_Get(void* /*user*/)
{
    // The library reads the text before it asks again.
    static std::string s_text;
    s_text = Clipboard_GetText();
    return s_text.c_str();
}

void HandOverInput(ImGuiIO& io)
{
    const float scale = DebugOverlay_GetScale();
    int32_t width = 0;
    int32_t height = 0;
    s_platform->windowSize(&width, &height);
    io.DisplaySize = ImVec2(static_cast<float>(width) / scale, static_cast<float>(height) / scale);
    const double delta = s_platform->deltaSeconds();
    // The library refuses a frame of no time.
    io.DeltaTime = delta > 0.0 ? static_cast<float>(delta) : 1.0f / 60.0f;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    s_platform->mouse(&mouseX, &mouseY);
    io.MousePos = ImVec2(mouseX / scale, mouseY / scale);
    for (int32_t button = 0; button < 3; ++button) io.MouseDown[button] = s_platform->buttonDown(button + 1);
    OverlayKeys_Feed(io, s_platform->keyDown);
}

}  // namespace

void Overlay_SetPlatform(const OverlayPlatform* platform)
{
    s_platform = platform != nullptr ? platform : &kRunnerPlatform;
}

const OverlayPlatform& Overlay_Platform() { return *s_platform; }

bool Overlay_Initialised() { return s_initialised; }

void Overlay_Init()
{
    DebugOverlay_LoadFontTexture();
    if (!s_initialised) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::StyleColorsDark();
        ImGuiIO& io = ImGui::GetIO();
        // The library's own settings file (the windows' places, in the
        // working folder) and log file keep their default names, but for a
        // context made again after a test's reset.
        if (!s_settingsFiles) {
            io.IniFilename = nullptr;
            io.LogFilename = nullptr;
        }
        io.BackendPlatformUserData = &s_platformData;
        io.BackendPlatformName = "imgui_impl_QW";
        io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
        io.BackendRendererName = "imgui_impl_qw_gfx";
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        OverlayKeys_FillKeyMap(io);
        io.SetClipboardTextFn = OverlayClipboard_Set;
        io.GetClipboardTextFn = OverlayClipboard_Get;
        s_initialised = true;
        Console_SetLogHook(DebugOverlay_AppendLog);
    }
    OverlayWindows_Create();
}

uint32_t s_bindsAtFrameStart = 0;

void Overlay_DestroyContext()
{
    // From here on each test starts from the windows' own places, whatever
    // an earlier test or run saved.
    s_settingsFiles = false;
    if (!s_initialised) return;
    ImGui::GetIO().IniFilename = nullptr;
    Overlay_ReleaseFontTexture();
    DebugOverlay_ReleaseFontTexture();
    ImGui::DestroyContext();
    s_initialised = false;
    s_frameBegun = 0;
    Console_SetLogHook(nullptr);
}

void Overlay_BeginFrame()
{
    // The FPS window shows this frame's texture binds.
    s_bindsAtFrameStart = Graphics::GetTextureBindCount();
    if (!s_initialised || s_frameBegun != 0) return;
    ImGuiIO& io = ImGui::GetIO();
    MergeGlyphRequests();
    HandOverInput(io);
    if (Overlay_FontTexture() == nullptr) DebugOverlay_CreateFontsTexture();
    ImGui::NewFrame();
    ++s_frameBegun;
}

void Overlay_EndFrameBegun() { s_frameBegun = 0; }

uint32_t Overlay_FrameTextureBinds() { return Graphics::GetTextureBindCount() - s_bindsAtFrameStart; }

bool Overlay_WantsKeyboard()
{
    return s_initialised && (DebugOverlay_GetFlags() & OVERLAY_FLAG_OPEN) != 0 && ImGui::GetIO().WantCaptureKeyboard;
}

bool Overlay_WantsMouse()
{
    return s_initialised && (DebugOverlay_GetFlags() & OVERLAY_FLAG_OPEN) != 0 && ImGui::GetIO().WantCaptureMouse;
}

void Overlay_AddInputCharacter(uint32_t character)
{
    if (s_initialised) ImGui::GetIO().AddInputCharacter(character);
}

void DebugOverlay_QueueFontGlyphs(uint8_t* data, uint32_t size, uint32_t pixelSize, int32_t kind)
{
    if (data == nullptr || size == 0) {
        delete[] data;
        return;
    }
    s_glyphRequests = new GlyphRequest{s_glyphRequests, data, size, pixelSize, kind};
}

void Overlay_InstallHooks()
{
    g_DebugOverlayHooks.init = Overlay_Init;
    g_DebugOverlayHooks.beginFrame = Overlay_BeginFrame;
    g_DebugOverlayHooks.draw = Overlay_Draw;
    g_DebugOverlayHooks.wantsKeyboard = Overlay_WantsKeyboard;
    g_DebugOverlayHooks.wantsMouse = Overlay_WantsMouse;
    g_DebugOverlayHooks.addInputCharacter = Overlay_AddInputCharacter;
}
