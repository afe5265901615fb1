// The atlas text reader: "key: values" lines; "page:" opens a page and
// "region:" a region of the last page; every other key belongs to what was
// opened last.
#include "runner/skeleton/skeleton_atlas.h"
#include "runner/skeleton/skeleton_types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

SkelPageHooks g_SkelPageHooks;
bool g_SkelYDown = false;

namespace {

std::string_view AtlasTrim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Up to `count` comma-separated integers; false unless exactly that many.
bool AtlasInts(std::string_view text, int32_t* out, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const size_t comma = text.find(',');
        const std::string part(AtlasTrim(text.substr(0, comma)));
        if (part.empty()) return false;
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        if (*end != '\0' || value < -1000000 || value > 1000000) return false;
        out[i] = static_cast<int32_t>(value);
        if (comma == std::string_view::npos) return i == count - 1;
        text.remove_prefix(comma + 1);
    }
    return false;
}

bool AtlasFail(std::string* error, int32_t line, const char* what)
{
    if (error != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text, "atlas line %d: %s", line, what);
        *error = text;
    }
    return false;
}

}  // namespace

SkelAtlas* SkelAtlas::Create(const char* text, int32_t length, const char* folder, void* rendererObject,
                             std::string* error)
{
    if (text == nullptr || length < 0) {
        if (error != nullptr) *error = "no atlas text";
        return nullptr;
    }
    std::unique_ptr<SkelAtlas> atlas(new SkelAtlas());
    atlas->rendererObject = rendererObject;
    std::string_view rest(text, static_cast<size_t>(length));
    SkelAtlasPage* page = nullptr;
    SkelAtlasRegion* region = nullptr;
    bool sized = false;
    for (int32_t line = 1; !rest.empty(); ++line) {
        const size_t end = rest.find('\n');
        const std::string_view row = AtlasTrim(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (row.empty() || row.front() == '#') continue;
        const size_t colon = row.find(':');
        if (colon == std::string_view::npos) return AtlasFail(error, line, "expected \"key: value\""), nullptr;
        const std::string_view key = AtlasTrim(row.substr(0, colon));
        const std::string_view value = AtlasTrim(row.substr(colon + 1));
        int32_t numbers[2];
        if (key == "page") {
            if (value.empty()) return AtlasFail(error, line, "a page needs a name"), nullptr;
            if (page != nullptr && !sized) return AtlasFail(error, line - 1, "the page before has no size"), nullptr;
            auto made = std::make_unique<SkelAtlasPage>();
            made->name = value;
            made->atlas = atlas.get();
            if (page != nullptr) page->next = made.get();
            page = made.get();
            atlas->m_pages.push_back(std::move(made));
            region = nullptr;
            sized = false;
        } else if (key == "region") {
            if (page == nullptr) return AtlasFail(error, line, "a region before any page"), nullptr;
            if (!sized) return AtlasFail(error, line, "the page has no size"), nullptr;
            auto made = std::make_unique<SkelAtlasRegion>();
            made->name = value;
            made->page = page;
            region = made.get();
            atlas->m_regions.push_back(std::move(made));
        } else if (page == nullptr) {
            return AtlasFail(error, line, "a key before any page"), nullptr;
        } else if (key == "size") {
            if (!AtlasInts(value, numbers, 2) || numbers[0] < 0 || numbers[1] < 0)
                return AtlasFail(error, line, "size takes two counts"), nullptr;
            if (region == nullptr) {
                if (numbers[0] == 0 || numbers[1] == 0) return AtlasFail(error, line, "a page of no pixels"), nullptr;
                page->width = numbers[0];
                page->height = numbers[1];
                sized = true;
            } else {
                region->width = numbers[0];
                region->height = numbers[1];
            }
        } else if (region == nullptr) {
            continue;  // page settings the runner does not use (filters, formats)
        } else if (key == "xy" || key == "orig" || key == "offset") {
            if (!AtlasInts(value, numbers, 2)) return AtlasFail(error, line, "expected two numbers"), nullptr;
            if (key == "xy") {
                region->x = numbers[0];
                region->y = numbers[1];
            } else if (key == "orig") {
                region->originalWidth = numbers[0];
                region->originalHeight = numbers[1];
            } else {
                region->offsetX = numbers[0];
                region->offsetY = numbers[1];
            }
        } else if (key == "rotate") {
            if (value != "true" && value != "false") return AtlasFail(error, line, "rotate is true or false"), nullptr;
            region->rotate = value == "true";
        }
    }
    if (page != nullptr && !sized) return AtlasFail(error, 0, "the last page has no size"), nullptr;
    for (auto& made : atlas->m_regions) {
        SkelAtlasRegion& r = *made;
        if (r.originalWidth == 0 && r.originalHeight == 0) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        // A rotated region lies on the page with its width and height swapped.
        const int32_t packedW = r.rotate ? r.height : r.width;
        const int32_t packedH = r.rotate ? r.width : r.height;
        r.u = static_cast<float>(r.x) / static_cast<float>(r.page->width);
        r.v = static_cast<float>(r.y) / static_cast<float>(r.page->height);
        r.u2 = static_cast<float>(r.x + packedW) / static_cast<float>(r.page->width);
        r.v2 = static_cast<float>(r.y + packedH) / static_cast<float>(r.page->height);
    }
    if (g_SkelPageHooks.createTexture != nullptr) {
        const std::string base = folder != nullptr ? folder : "";
        for (auto& made : atlas->m_pages) g_SkelPageHooks.createTexture(made.get(), (base + made->name).c_str());
    }
    return atlas.release();
}

void SkelAtlas::Dispose(SkelAtlas* atlas)
{
    if (atlas == nullptr) return;
    if (g_SkelPageHooks.disposeTexture != nullptr)
        for (auto& page : atlas->m_pages) g_SkelPageHooks.disposeTexture(page.get());
    delete atlas;
}

SkelAtlasRegion* SkelAtlas::FindRegion(const char* name) const
{
    for (const auto& region : m_regions)
        if (region->name == name) return region.get();
    return nullptr;
}
