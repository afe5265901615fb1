// Group files: "audiogroup%d.dat" beside the game, read whole when game code
// loads the group, checked, its entries handed to the group's sounds and the
// block to the group manager.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/audio/audio_groups.h"
#include "runner/audio/sound_assets.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/storage/load_save.h"

namespace {

// The file: an 8-byte container header (not checked), then the chunk tag
// "AUDO", its length and the entry list, whose offsets count from the start
// of the file.
constexpr uint32_t kAudoTag = 0x4F445541;
constexpr uint32_t kListStart = 16;

struct GroupLoadRequest {
    std::string fileName;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int32_t group = 0;
};

std::vector<GroupLoadRequest> s_requests;

uint32_t WordAt(const uint8_t* data, uint32_t size, uint32_t at)
{
    uint32_t value = 0;
    if (at <= size && size - at >= 4) std::memcpy(&value, data + at, 4);
    return value;
}

void Process(GroupLoadRequest& request)
{
    const uint32_t tag = WordAt(request.data, request.size, 8);
    const uint32_t length = WordAt(request.data, request.size, 12);
    // A list that runs past the end of the file is a file of the wrong form
    // too: its entries cannot be read.
    if (tag != kAudoTag || length == 0 || !Audio_DataListFits(request.data, request.size, kListStart)) {
        g_DebugConsole->Output("Format error loading %s, id=%08x, size=%08x\n", request.fileName.c_str(), tag, length);
        delete[] request.data;
        return;
    }
    // Only a group that will take the block gets its entries: a block that
    // nobody takes is freed at once and no sound may point into it.
    if (!AudioGroupManager_CanLoad(request.group)) {
        delete[] request.data;
        return;
    }
    // Past the check the length word plays no part: every entry the file
    // holds is attached.
    Audio_AttachDataList(request.data, request.size, kListStart, request.group);
    AudioGroupManager_Load(request.group, request.data);
}

}  // namespace

bool Audio_LoadGroup(int32_t group)
{
    if (g_RunnerOptions.audioDisabled || group <= 0 || group >= AudioGroupManager_Count()) return false;
    if (!AudioGroupManager_IsUnloaded(group)) {
        g_DebugConsole->Output("audio_group_load() -> Group '%s' is not unloaded\n", AudioGroupManager_Name(group));
        return false;
    }
    char fileName[128];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", group);
    GroupLoadRequest request;
    request.fileName = fileName;
    request.group = group;
    if (!Bundle_ReadWholeFile(fileName, &request.data, &request.size)) {
        g_DebugConsole->Output("Failed to load %s\n", fileName);
        return false;
    }
    s_requests.insert(s_requests.begin(), std::move(request));
    Audio_ProcessGroupLoads();
    return true;
}

void Audio_ProcessGroupLoads()
{
    std::vector<GroupLoadRequest> requests;
    requests.swap(s_requests);
    for (GroupLoadRequest& request : requests) Process(request);
}

void Audio_ForgetGroupLoads()
{
    for (GroupLoadRequest& request : s_requests) delete[] request.data;
    s_requests.clear();
}
