// Replaced when the save area and file-system services land (W2.05): until
// then plain reads below the save-area root and the game's folder, the
// asynchronous read a job of the job manager.
#include <cstdio>
#include <string>

#include "runner/core/job_manager.h"
#include "runner/gamedata/save_area.h"
#include "runner/storage/load_save.h"

namespace {

// On failure the data is null and the size 0; on success the caller owns a new[] block.
bool TextureFiles_Read(const std::string& path, uint8_t** data, uint32_t* size)
{
    *data = nullptr;
    *size = 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    // A length of 0 is refused, so an empty file counts as a failed read.
    ok = ok && length > 0 && length < INT32_MAX && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        *data = new uint8_t[static_cast<size_t>(length)];
        ok = std::fread(*data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
        if (!ok) {
            // The pointer is cleared after the block is freed, because TextureFiles_RunRead passes
            // it on whatever the outcome.
            delete[] * data;
            *data = nullptr;
        }
    }
    std::fclose(file);
    if (ok) *size = static_cast<uint32_t>(length);
    return ok;
}

struct BundleReadJob {
    std::string path;
    BundleFileCompletion completion;
    int64_t user;
};

void TextureFiles_RunRead(void* argument)
{
    auto* job = static_cast<BundleReadJob*>(argument);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // The return value is not needed: null data already tells the completion of a failure.
    TextureFiles_Read(job->path, &data, &size);
    job->completion(data, size, job->user);
    delete job;
}

}  // namespace

bool SaveArea_ReadWholeFile(const char* name, uint8_t** data, uint32_t* size)
{
    const char* root = Runner_GetSaveAreaRoot();
    // Without a root the name alone would be opened relative to the working folder, so the read is
    // refused.
    if (root[0] == '\0') {
        *data = nullptr;
        *size = 0;
        return false;
    }
    // Root and name are joined as they stand, so the root has to end with its separator.
    return TextureFiles_Read(std::string(root) + name, data, size);
}

bool Bundle_ReadWholeFile(const char* name, uint8_t** data, uint32_t* size)
{
    return TextureFiles_Read(std::string(Runner_GetGameFolder()) + name, data, size);
}

bool LoadSave_LoadBundleFileAsync(const char* name, BundleFileCompletion completion, int64_t user)
{
    if (g_pJobManager == nullptr || completion == nullptr) return false;
    auto* job = new BundleReadJob{std::string(Runner_GetGameFolder()) + name, completion, user};
    // An accepted job belongs to TextureFiles_RunRead, which deletes it; a refused one is deleted
    // here.
    if (g_pJobManager->SubmitJob(TextureFiles_RunRead, job, -1, nullptr, 0, false) >= 0) return true;
    delete job;
    return false;
}
