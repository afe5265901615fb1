/*
 * Turns a game window into an X11 desktop-type window, keeps it at the bottom of the stack and
 * works out whether the windows above hide it; the global pointer state comes from SDL. Xlib is
 * called through a table of function pointers, so a path must get through X11Window before it uses
 * them. GameWindow_MakeBackground marks the SDL window, and the lowering and covering functions
 * turn away a window without that mark. Those two work on the top-level X window, because a window
 * manager may have put the game window inside a frame.
 */
#include "platform/window/desktop_layer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/kernel/library.h"
#include "platform/window/game_window_sdl.h"

namespace {

// The Xlib entry points used here, from the library SDL's driver loaded.
struct XlibCalls {
    Atom (*internAtom)(Display*, const char*, Bool);
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**);
    int (*moveResizeWindow)(Display*, Window, int, int, unsigned int, unsigned int);
    int (*lowerWindow)(Display*, Window);
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*);
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*);
    int (*free)(void*);
    int (*flush)(Display*);
};

LazyLibrary s_xlib{"libX11.so.6"};
// Filled by FindXlib. The pointers are null until then, so nothing may be called through them
// before LazyLibrary_Load has succeeded.
XlibCalls s_x{};

// The lookup stands left of && so that it still runs after an earlier name failed. The result is
// true only when all nine functions were found.
bool FindXlib(LazyLibrary* library, void* handle)
{
    bool all = LazyLibrary_Find(library, handle, "XInternAtom", &s_x.internAtom);
    all = LazyLibrary_Find(library, handle, "XChangeProperty", &s_x.changeProperty) && all;
    all = LazyLibrary_Find(library, handle, "XGetWindowProperty", &s_x.getWindowProperty) && all;
    all = LazyLibrary_Find(library, handle, "XMoveResizeWindow", &s_x.moveResizeWindow) && all;
    all = LazyLibrary_Find(library, handle, "XLowerWindow", &s_x.lowerWindow) && all;
    all = LazyLibrary_Find(library, handle, "XQueryTree", &s_x.queryTree) && all;
    all = LazyLibrary_Find(library, handle, "XGetWindowAttributes", &s_x.getWindowAttributes) && all;
    all = LazyLibrary_Find(library, handle, "XFree", &s_x.free) && all;
    all = LazyLibrary_Find(library, handle, "XFlush", &s_x.flush) && all;
    return all;
}

// The window's X11 display and window; false on any other system.
bool X11Window(GameWindow* window, Display** display, Window* handle)
{
    SDL_Window* sdl = GameWindow_Sdl(window);
    if (sdl == nullptr) return false;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version to learn which struct layout the caller was built
    // with, and fails if it is not set.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    // Loaded before the outputs are written: a true result promises both valid handles and a
    // filled s_x.
    if (!LazyLibrary_Load(&s_xlib, FindXlib, nullptr)) return false;
    *display = info.info.x11.display;
    *handle = info.info.x11.window;
    return true;
}

// Window data under this key is the mark of a background window.
constexpr const char* kBackgroundKey = "corvellan.background";

void SetAtoms(Display* display, Window window, const char* property, std::initializer_list<const char*> names)
{
    std::vector<Atom> atoms;
    // False lets the server create an atom that does not exist yet, so a name no other program has
    // used still gets one.
    for (const char* name : names) atoms.push_back(s_x.internAtom(display, name, False));
    // For format 32 Xlib expects an array of C longs, 64 bits each on 64-bit Linux, although the
    // property itself holds 32-bit items. Atom is an unsigned long, so the vector can be passed as
    // it is.
    s_x.changeProperty(display, window, s_x.internAtom(display, property, False), XA_ATOM, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

// The child of the root that holds the window: the window itself, or the
// frame a window manager put around it.
Window TopLevel(Display* display, Window window, Window* root)
{
    // Climbs one parent per turn. For a window in a frame in the root, the first query finds the
    // frame, the second finds the root as the frame's parent, and the frame is returned. A
    // successful query also fills root for the caller.
    for (;;) {
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (s_x.queryTree(display, window, root, &parent, &children, &count) == 0) return window;
        // The list of children is not needed here, but Xlib allocates it on each query.
        if (children != nullptr) s_x.free(children);
        if (parent == *root || parent == 0) return window;
        window = parent;
    }
}

// A compositor shows a window with an opacity below full as partly see-through.
bool SeeThrough(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const Atom opacity = s_x.internAtom(display, "_NET_WM_WINDOW_OPACITY", False);
    // Asks for one 32-bit item. A window without the property still gives Success, with a count of
    // 0, and so counts as opaque below.
    if (s_x.getWindowProperty(display, window, opacity, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left,
                              &data) != Success)
        return false;
    // Xlib delivers a format 32 item in an unsigned long, so the value is cut to its low 32 bits
    // before the comparison. 0x7FFFFFFF, about half, is see-through; 0xFFFFFFFF is opaque.
    const bool partly = data != nullptr && count == 1 && format == 32 &&
                        static_cast<uint32_t>(*reinterpret_cast<unsigned long*>(data)) < 0xFFFFFFFFu;
    if (data != nullptr) s_x.free(data);
    return partly;
}

// What is left of the rectangles once the cover is taken away.
void Subtract(std::vector<DisplayRect>* parts, const DisplayRect& cover)
{
    // Gathered apart from parts, which is still being read, and swapped in at the end.
    std::vector<DisplayRect> left;
    for (const DisplayRect& part : *parts) {
        // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap: a
        // cover starting at 100 leaves a part ending at 100 whole.
        if (cover.right <= part.left || cover.left >= part.right || cover.bottom <= part.top ||
            cover.top >= part.bottom) {
            left.push_back(part);
            continue;
        }
        // The overlap is cut out, leaving up to four pieces: full-width strips above and below,
        // and side pieces limited to the shared rows so that none overlap. A part of 0,0 to
        // 100,100 under a cover of 20,30 to 60,70 leaves 100 x 30 above and below, 20 x 40 at the
        // left and 40 x 40 at the right. A cover around the whole part leaves nothing.
        const int32_t top = std::max(part.top, cover.top);
        const int32_t bottom = std::min(part.bottom, cover.bottom);
        if (part.top < cover.top) left.push_back({part.left, part.top, part.right, cover.top});
        if (cover.bottom < part.bottom) left.push_back({part.left, cover.bottom, part.right, part.bottom});
        if (part.left < cover.left) left.push_back({part.left, top, cover.left, bottom});
        if (cover.right < part.right) left.push_back({cover.right, top, part.right, bottom});
    }
    parts->swap(left);
}

}  // namespace

bool Desktop_HasBackgroundLayer()
{
    // The current driver has a name only once video runs.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0 && LazyLibrary_Load(&s_xlib, FindXlib, nullptr);
}

bool GameWindow_MakeBackground(GameWindow* window, const DisplayRect& area)
{
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Window(window, &display, &handle)) return false;
    // Read by the window manager when the window is mapped.
    SetAtoms(display, handle, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    // Writing the state as a property works only before the window is mapped; afterwards a window
    // manager expects a client message instead. This is why the window must still be hidden.
    SetAtoms(display, handle, "_NET_WM_STATE",
             {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
              "_NET_WM_STATE_SKIP_PAGER"});
    s_x.moveResizeWindow(display, handle, area.left, area.top, static_cast<unsigned int>(area.right - area.left),
                         static_cast<unsigned int>(area.bottom - area.top));
    // Xlib buffers requests; this sends them without waiting for the next call that would.
    s_x.flush(display);
    // Only the presence of a value is tested, so any pointer but null would serve as the mark.
    SDL_SetWindowData(GameWindow_Sdl(window), kBackgroundKey, window);
    return true;
}

void GameWindow_LowerBackground(GameWindow* window)
{
    // GameWindow_Show calls this for ordinary windows too; they end here.
    if (window == nullptr || SDL_GetWindowData(GameWindow_Sdl(window), kBackgroundKey) == nullptr) return;
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Window(window, &display, &handle)) return;
    Window root = 0;
    // Stacking order holds among siblings, so the frame has to be lowered: lowering the window
    // inside it would not move it below other programs' windows.
    s_x.lowerWindow(display, TopLevel(display, handle, &root));
    s_x.flush(display);
}

bool GameWindow_IsCovered(GameWindow* window, const DisplayRect* monitors, int32_t count)
{
    if (window == nullptr || SDL_GetWindowData(GameWindow_Sdl(window), kBackgroundKey) == nullptr) return false;
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Window(window, &display, &handle)) return false;
    Window root = 0;
    const Window own = TopLevel(display, handle, &root);
    XWindowAttributes attributes;
    if (s_x.getWindowAttributes(display, own, &attributes) == 0) return false;
    // The top-level window is a child of the root, so its position is already in desktop
    // coordinates and can be compared with the monitors.
    const DisplayRect shape{attributes.x, attributes.y, attributes.x + attributes.width,
                            attributes.y + attributes.height};
    std::vector<DisplayRect> visible;
    // Keeps one clipped rectangle per monitor the window touches. A window from 0 to 3840 over
    // monitors 0 to 1920 and 1920 to 3840 gives two parts.
    for (int32_t i = 0; i < count; ++i) {
        const DisplayRect part{std::max(shape.left, monitors[i].left), std::max(shape.top, monitors[i].top),
                               std::min(shape.right, monitors[i].right), std::min(shape.bottom, monitors[i].bottom)};
        if (part.left < part.right && part.top < part.bottom) visible.push_back(part);
    }
    // An empty list means "covered" at the end, so a window on no monitor has to be sorted out
    // before the subtraction starts.
    if (visible.empty()) return false;
    // The root's children run from the bottom of the stack up: those after
    // the window stand above it.
    Window parent = 0;
    Window* children = nullptr;
    unsigned int total = 0;
    if (s_x.queryTree(display, root, &root, &parent, &children, &total) == 0) return false;
    bool above = false;
    for (unsigned int i = 0; i < total && !visible.empty(); ++i) {
        if (children[i] == own) {
            above = true;
            continue;
        }
        // The struct is reused for each sibling; shape already holds the window's own figures.
        if (!above || s_x.getWindowAttributes(display, children[i], &attributes) == 0) continue;
        // An InputOnly window can be viewable yet draws nothing, so it hides nothing.
        if (attributes.map_state != IsViewable || attributes.c_class == InputOnly || SeeThrough(display, children[i]))
            continue;
        // The position is the border's outer corner, while width and height leave the border out,
        // so it is added twice: x 10, width 100 and border 2 reach to 114.
        const int32_t edge = attributes.border_width;
        Subtract(&visible, {attributes.x, attributes.y, attributes.x + attributes.width + 2 * edge,
                            attributes.y + attributes.height + 2 * edge});
    }
    if (children != nullptr) s_x.free(children);
    return visible.empty();
}

uint32_t Desktop_GetPointer(int32_t* x, int32_t* y)
{
    int px = 0;
    int py = 0;
    const Uint32 held = SDL_GetGlobalMouseState(&px, &py);
    *x = px;
    *y = py;
    uint32_t buttons = 0;
    // Mapped mask by mask, so the result's bit order does not rest on SDL's mask values. Left and
    // right held together give 1 + 4 = 5.
    if ((held & SDL_BUTTON_LMASK) != 0) buttons |= 1u;
    if ((held & SDL_BUTTON_MMASK) != 0) buttons |= 2u;
    if ((held & SDL_BUTTON_RMASK) != 0) buttons |= 4u;
    if ((held & SDL_BUTTON_X1MASK) != 0) buttons |= 8u;
    if ((held & SDL_BUTTON_X2MASK) != 0) buttons |= 16u;
    return buttons;
}
