// Texture atlases of skeletons: pages (one image each) and the named regions
// cut from them, read from the atlas text (its form is described in
// skeleton_formats.md). Text reaches the atlas in memory; the page images are
// the runner's business, through g_SkelPageHooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SkelAtlasPage {
    std::string name;  // the image file, relative to the atlas's folder
    int32_t width = 0;
    int32_t height = 0;
    void* rendererObject = nullptr;  // the runner's record of the page's texture
    SkelAtlasPage* next = nullptr;
    class SkelAtlas* atlas = nullptr;
};

struct SkelAtlasRegion {
    std::string name;
    SkelAtlasPage* page = nullptr;
    int32_t x = 0;  // on the page, in pixels
    int32_t y = 0;
    int32_t width = 0;  // the packed (trimmed) size, unrotated
    int32_t height = 0;
    int32_t originalWidth = 0;  // before trimming
    int32_t originalHeight = 0;
    int32_t offsetX = 0;  // the trimmed rectangle's corner inside the original, from its bottom left
    int32_t offsetY = 0;
    bool rotate = false;  // packed turned 90 degrees clockwise
    float u = 0.0f, v = 0.0f, u2 = 0.0f, v2 = 0.0f;
};

class SkelAtlas {
public:
    // Reads the atlas text; null when it is malformed (the reason in *error
    // when given). The page hook runs once per page, in page order, with the
    // folder joined to the page's name; `rendererObject` is set before then.
    static SkelAtlas* Create(const char* text, int32_t length, const char* folder, void* rendererObject,
                             std::string* error = nullptr);
    // Runs the dispose hook once per page, then frees the atlas.
    static void Dispose(SkelAtlas* atlas);

    SkelAtlasPage* FirstPage() const { return m_pages.empty() ? nullptr : m_pages.front().get(); }
    int32_t PageCount() const { return static_cast<int32_t>(m_pages.size()); }
    SkelAtlasPage* Page(int32_t index) const { return m_pages[static_cast<size_t>(index)].get(); }
    const std::vector<std::unique_ptr<SkelAtlasRegion>>& Regions() const { return m_regions; }
    SkelAtlasRegion* FindRegion(const char* name) const;

    void* rendererObject = nullptr;  // the runner's: a load request while one is under way

private:
    SkelAtlas() = default;
    std::vector<std::unique_ptr<SkelAtlasPage>> m_pages;
    std::vector<std::unique_ptr<SkelAtlasRegion>> m_regions;
};
