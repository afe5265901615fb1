// The window-state block lives in an anonymous shared memory file. A process
// that relaunches itself publishes the file's descriptor (inherited across
// exec, as it is opened without close-on-exec) in the environment, and the
// new process maps the same block: the window opens where the old one was,
// and the old process learns from the presented-frames counter when the new
// one has taken over.
#include "runner/window_base/window_shared_block.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/file_system.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/kernel/shared_memory.h"
#include "platform/window/game_window.h"
#include "runner/core/console.h"
#include "runner/window_base/window_record.h"

namespace {

constexpr const char* kSharedBlockVariable = "QUILLWORK_RUNNER_BLOCK_HANDLE";
// The style bit of a shown window.
constexpr uint32_t kWindowStyleVisible = 0x10000000u;

constexpr SharedRunnerBlock kSharedBlockDefaults = {640, 480, 640, 480, 0, 0, -1, -1, 0, 0, 0,  0, -1, -1,
                                                    -1,  -1,  1,   0,   0, 0, {}, 0,  0, 0, {}, 0, {}};

// Used directly while no mapping is.
SharedRunnerBlock s_ownBlock = kSharedBlockDefaults;
SharedRunnerBlock* s_block = &s_ownBlock;
int s_blockFd = -1;
bool s_blockPresent = false;
bool s_firstRun = true;

void SharedBlock_Log(const char* format, unsigned error)
{
    char line[256];
    std::snprintf(line, sizeof line, format, error);
    if (g_OutputConsole != nullptr)
        g_OutputConsole->Output("%s", line);
    else
        std::fputs(line, stderr);
}

SharedRunnerBlock* SharedBlock_Map(int fd)
{
    return static_cast<SharedRunnerBlock*>(SharedMemory_Map(fd, sizeof(SharedRunnerBlock)));
}

// The descriptor the text names, when it is an open file large enough to hold the block.
int SharedBlock_ParseDescriptor(const char* text)
{
    char copy[32];
    std::snprintf(copy, sizeof copy, "%s", text);
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(copy, &end, 16);
    if (copy[0] == '\0' || *end != '\0' || errno != 0 || value > 0x7FFFFFFF) {
        errno = EBADF;
        return -1;
    }
    const int fd = static_cast<int>(value);
    FileStatus info;
    if (!File_DescriptorStatus(fd, &info)) return -1;
    if (info.kind != FileKind::Regular || info.size < static_cast<int64_t>(sizeof(SharedRunnerBlock))) {
        errno = EINVAL;
        return -1;
    }
    return fd;
}

void SharedBlock_Inherit(const char* text)
{
    const int fd = SharedBlock_ParseDescriptor(text);
    SharedRunnerBlock* block = fd >= 0 ? SharedBlock_Map(fd) : nullptr;
    if (block == nullptr) {
        SharedBlock_Log("Unable to map inherited SharedRunnerBlock (error %u)!\n", static_cast<unsigned>(errno));
        std::fflush(nullptr);
        std::exit(1);
    }
    s_block = block;
    s_blockFd = fd;
    s_firstRun = false;
    s_blockPresent = true;
    Process_UnsetEnvironment(kSharedBlockVariable);
}

void SharedBlock_Create()
{
    const int fd = SharedMemory_Create("SharedRunnerBlock", sizeof(SharedRunnerBlock));
    if (fd < 0) {
        SharedBlock_Log(
            "Unable to create file mapping for SharedRunnerBlock (error %u), game_change() will be unavailable\n",
            static_cast<unsigned>(errno));
        return;
    }
    SharedRunnerBlock* block = SharedBlock_Map(fd);
    if (block == nullptr) {
        SharedBlock_Log("Unable to map SharedRunnerBlock (error %u), game_change() will be unavailable\n",
                        static_cast<unsigned>(errno));
        File_Close(fd);
        return;
    }
    *block = kSharedBlockDefaults;
    s_block = block;
    s_blockFd = fd;
    s_blockPresent = true;
}

}  // namespace

void SharedRunnerBlock_Init()
{
    if (s_blockPresent) return;  // once per process: later start-up cycles keep the block
    const char* inherited = std::getenv(kSharedBlockVariable);
    if (inherited != nullptr)
        SharedBlock_Inherit(inherited);
    else
        SharedBlock_Create();
}

void SharedRunnerBlock_PublishHandle()
{
    if (!s_blockPresent) return;
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(s_blockFd));
    Process_SetEnvironment(kSharedBlockVariable, text, true);
}

void SharedRunnerBlock_ClearHandle() { Process_UnsetEnvironment(kSharedBlockVariable); }

bool SharedRunnerBlock_WaitForChild(uint32_t presentedBefore, int child)
{
    // The child writes the counter from another process: read it afresh each time.
    const volatile uint32_t* counter = &s_block->presentedFrames;
    for (;;) {
        if (*counter != presentedBefore) return true;
        // It may have moved the counter just before it ended.
        if (Process_ChildEnded(child)) return *counter != presentedBefore;
        Clock_SleepUS(1000);
    }
}

SharedRunnerBlock* SharedRunnerBlock_Get() { return s_block; }
bool SharedRunnerBlock_IsInherited() { return !s_firstRun; }
bool SharedRunnerBlock_IsShared() { return s_blockPresent; }
void SharedRunnerBlock_Reset() { *s_block = kSharedBlockDefaults; }

void SharedRunnerBlock_RecordWindow()
{
    if (g_WindowHandle == nullptr) return;
    SharedRunnerBlock* block = s_block;
    int32_t width = 0, height = 0, x = 0, y = 0;
    GameWindow_GetClientSize(g_WindowHandle, &width, &height);
    GameWindow_GetPosition(g_WindowHandle, &x, &y);
    block->windowWidth = static_cast<uint32_t>(width);
    block->windowHeight = static_cast<uint32_t>(height);
    block->x = x;
    block->y = y;
    // The window is made hidden and shown by its first present.
    block->recreateStyle = block->currentStyle & ~kWindowStyleVisible;
    SharedWindowPlacement placement{};
    placement.length = kSharedPlacementLength;
    placement.showCommand = 1;
    placement.minimisedX = placement.minimisedY = -1;
    placement.maximisedX = placement.maximisedY = -1;
    placement.left = x;
    placement.top = y;
    placement.right = x + width;
    placement.bottom = y + height;
    std::memcpy(block->placement, &placement, sizeof placement);
}

bool SharedRunnerBlock_GetPlacement(SharedWindowPlacement* placement)
{
    std::memcpy(placement, s_block->placement, sizeof *placement);
    return placement->length == kSharedPlacementLength && placement->right > placement->left &&
           placement->bottom > placement->top;
}
