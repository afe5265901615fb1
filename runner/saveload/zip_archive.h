// Zip archives: extraction into the save area, at once or in the background,
// and new archives built from files. Archives are read and written in
// memory through the zip library; the file reads and writes of the
// background paths are asynchronous save and load requests, and the
// (de)compression runs on the job manager's workers. Each background save
// or extraction ends with one "Save-Load" event (Other 72) holding "id" and
// "status" (0 success, -1 failure).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/object/object_base.h"

class CInstance;
struct RValue;

// The largest entry either extraction takes (512 MiB unless set): the
// declared size of an entry is never trusted, its bytes are counted as they
// are inflated, and a larger entry is skipped. Setting 0 or less restores it.
int64_t Zip_EntryLimit();
void Zip_SetEntryLimit(int64_t bytes);

// A script-visible archive under construction (object kind 28).
class OVZipFile final : public OVObjectBase {
public:
    struct Entry {
        std::string name;    // in the archive
        std::string source;  // the file it is read from
        int32_t extra = 0;
        int32_t buffer = -1;  // the loaded bytes while a save runs
    };

    explicit OVZipFile(int32_t level);
    ~OVZipFile() override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    int32_t id = -1;
    int32_t compressionLevel = 0;
    std::atomic<uint32_t> pendingLoads{0};
    std::atomic<bool> saving{false};
    std::string outputPath;
    int32_t archiveBuffer = -1;
    int32_t saveStatus = 0;
    void* platformContext = nullptr;
    std::vector<Entry> entries;
    // The finished archive, from the worker that built it to the main thread.
    std::vector<uint8_t> built;
};

// The synchronous extraction behind zip_unzip; both paths already resolved.
// The entry count (skipped and empty entries included), 0 when the archive
// does not open.
int32_t Unzip_ToFolder(const char* archivePath, const char* folder);
// Starts a background extraction: its id, or -1.
int32_t Unzip_StartAsync(const char* archivePath, const char* folder);
// True when the full path lies inside the folder: it continues the folder
// (letter case aside) after a separator, and no part of the rest is "..".
bool ZipPath_IsInside(const char* folder, const char* fullPath);
// True when a part of the path below the folder (the file included) exists
// as a link or another non-plain kind: writing there could leave the folder.
bool ZipPath_CrossesLink(const char* folder, const char* fullPath);

// An entry's bytes read in pieces, never more than the limit; false when
// the entry cannot be read or is larger than the limit. The zip library's
// archive and index.
struct zip;
bool Zip_ReadEntry(zip* archive, uint64_t index, std::vector<uint8_t>* bytes);

// The map of a save's or an extraction's final event.
int32_t Zip_EventMap(int32_t id, int32_t status);

void F_ZipCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ZipAddFile(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ZipSave(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ZipUnzip(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ZipUnzipAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
