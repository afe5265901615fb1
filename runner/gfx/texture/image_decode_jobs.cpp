// Decodes as jobs: each job owns its record and frees it when it has
// handed the result to its completion.
#include "runner/core/job_manager.h"
#include "runner/image/image_decode.h"

namespace {

// Runs image decodes on job workers. A caller names the format or lets Image_QueueDecode pick it
// from the first bytes; either way the request becomes a heap record submitted to g_pJobManager.
// The worker decodes and passes the pixels to the completion on its own thread, together with the
// caller's user value. A queue call that returns false never calls its completion, so the caller
// has to deal with that failure itself.
enum class ImageJobKind { Png, Qoi, Gif, Jpeg };

// The encoded bytes are borrowed, neither copied nor freed here, so they must stay in place until
// the completion has been called.
struct ImageDecodeJob {
    const uint8_t* data;
    uint32_t size;
    bool applyScale;
    ImageJobKind kind;
    ImageDecodeCompletion completion;
    uint64_t user;
};

void ImageDecodeJob_Run(void* argument)
{
    auto* job = static_cast<ImageDecodeJob*>(argument);
    int32_t width = -1;
    int32_t height = -1;
    uint8_t* pixels = nullptr;
    switch (job->kind) {
    // Only the PNG case passes applyScale on; the other kinds decode without it.
    case ImageJobKind::Png: pixels = Image_DecodePNG(job->data, job->size, &width, &height, job->applyScale); break;
    case ImageJobKind::Qoi: pixels = Image_DecodeQOI(job->data, job->size, &width, &height, false); break;
    case ImageJobKind::Gif: pixels = ReadGIF(job->data, job->size, &width, &height, false, true); break;
    case ImageJobKind::Jpeg: pixels = ReadJPEGWithoutRaising(job->data, job->size, &width, &height); break;
    }
    // A failed decode still reports: the completion gets null and -1 for both sizes, even if the
    // decoder had already written a size from the header.
    job->completion(pixels, pixels != nullptr ? width : -1, pixels != nullptr ? height : -1, job->user);
    delete job;
}

bool ImageDecodeJob_Queue(ImageJobKind kind, const uint8_t* data, uint32_t size, ImageDecodeCompletion completion,
                          uint64_t user, int32_t taskToken, bool applyScale)
{
    if (data == nullptr || size == 0 || completion == nullptr || g_pJobManager == nullptr) return false;
    auto* job = new ImageDecodeJob{data, size, applyScale, kind, completion, user};
    // Once the submit succeeds the record belongs to the job, which may already have run and
    // deleted it, so job must not be touched after that. A negative result leaves the record here
    // to delete.
    if (g_pJobManager->SubmitJob(ImageDecodeJob_Run, job, taskToken, nullptr, 0, false) >= 0) return true;
    delete job;
    return false;
}

}  // namespace

bool Image_QueueDecodePNG(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                          int32_t taskToken, bool applyScale)
{
    return ImageDecodeJob_Queue(ImageJobKind::Png, data, size, completion, user, taskToken, applyScale);
}

bool Image_QueueDecodeQOI(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                          int32_t taskToken, bool applyScale)
{
    return ImageDecodeJob_Queue(ImageJobKind::Qoi, data, size, completion, user, taskToken, applyScale);
}

bool Image_QueueDecodeGIF(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                          int32_t taskToken, bool applyScale)
{
    return ImageDecodeJob_Queue(ImageJobKind::Gif, data, size, completion, user, taskToken, applyScale);
}

bool Image_QueueDecodeJPEG(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                           int32_t taskToken, bool applyScale)
{
    return ImageDecodeJob_Queue(ImageJobKind::Jpeg, data, size, completion, user, taskToken, applyScale);
}

bool Image_QueueDecode(const uint8_t* data, uint32_t size, ImageDecodeCompletion completion, uint64_t user,
                       int32_t taskToken, bool applyScale)
{
    // Four bytes are the longest signature tested below, so shorter data is refused before any
    // byte is read.
    if (data == nullptr || size < 4) return false;
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return Image_QueueDecodePNG(data, size, completion, user, taskToken, applyScale);
    // The first letter decides which second letter is accepted: "fioq" and "2zoq" pass, while
    // "fzoq" does not.
    if ((data[0] == 'f' || data[0] == '2') && data[1] == (data[0] == 'f' ? 'i' : 'z') && data[2] == 'o' &&
        data[3] == 'q')
        return Image_QueueDecodeQOI(data, size, completion, user, taskToken, applyScale);
    if (data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8')
        return Image_QueueDecodeGIF(data, size, completion, user, taskToken, applyScale);
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return Image_QueueDecodeJPEG(data, size, completion, user, taskToken, applyScale);
    return false;
}
