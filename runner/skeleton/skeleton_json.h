// Reads skeleton data from the skeleton's JSON text (its form is described
// in skeleton_formats.md), finding the textured attachments' regions in an
// atlas. A failed read answers null and keeps the reason as the error text.
#pragma once

#include <cstdint>
#include <string>

#include "runner/skeleton/skeleton_attachment.h"

class SkelSkeletonData;
class SkelAtlas;

class SkelJsonReader {
public:
    explicit SkelJsonReader(SkelAtlas* atlas) : m_loader(atlas) {}
    SkelSkeletonData* ReadSkeletonData(const char* text, int32_t length);
    const std::string& Error() const { return m_error; }

private:
    SkelAtlasAttachmentLoader m_loader;
    std::string m_error;
};
