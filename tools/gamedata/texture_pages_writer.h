// Texture pages of the game data: images packed onto pages (a shelf packer),
// pages of their own (font atlases), one texture-page entry per image, and
// the chunks TPAG (entries), TXTR (pages with their PNG embedded) and EMBI
// (names of the embedded images). Writers of other chunks add their images
// here first and refer to the entries by label once the set is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/chunk_builder.h"

namespace gamedata {

struct TextureImageDescription;

// Where an image lies on its page and how it sits in the untrimmed image.
struct PageEntryPlacement {
    int32_t page = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t xOffset = 0, yOffset = 0;
    int32_t cropWidth = 0, cropHeight = 0;
    int32_t originalWidth = 0, originalHeight = 0;
};

// How a page's image is stored: PNG, the packer's "fioq", or "fioq" in its
// bzip2 form "2zoq".
enum class PageEncoding { Png, Fioq, FioqBzip2 };

// A texture group: a name, the pages it holds, and for a dynamic group the
// folder (relative to the game's) and extension of its page files.
struct TextureGroupPlan {
    std::string name;
    std::string directory;
    std::string extension;
    bool dynamic = false;
    std::vector<int32_t> pages;
    std::vector<int32_t> sprites;
    std::vector<int32_t> fonts;
    std::vector<int32_t> tilesets;
};

class TexturePageSet {
public:
    explicit TexturePageSet(int32_t pageSize = 1024) : m_pageSize(pageSize) {}

    // A page holding the whole image (RGBA bytes, rows from the top); its index.
    int32_t AddPage(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);
    // An image packed onto the shared pages; its entry index. Throws
    // std::invalid_argument for an image of no pixels.
    int32_t AddImage(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);
    // The image's opaque pixels alone packed, the entry placing them inside
    // the untrimmed image; a wholly clear image keeps one pixel.
    int32_t AddTrimmedImage(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);
    // An entry of a page added with AddPage, covering the rectangle; its index.
    int32_t AddEntry(const PageEntryPlacement& placement);
    // Names an entry in the embedded-image table.
    void Embed(const std::string& name, int32_t entry);

    void SetPageEncoding(int32_t page, PageEncoding encoding);
    // The page's image goes in a file of its own, which the caller writes
    // (EncodePage), rather than into the game data.
    void SetPageExternal(int32_t page, uint32_t fileNumber);
    std::vector<uint8_t> EncodePage(int32_t page) const;
    // Texture groups, written as TGIN ahead of the pages.
    void AddGroup(const TextureGroupPlan& group) { m_groups.push_back(group); }
    int32_t PageCount() const { return static_cast<int32_t>(m_pages.size()); }

    int32_t EntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    const PageEntryPlacement& Entry(int32_t index) const { return m_entries[static_cast<size_t>(index)]; }
    // Valid once Write has run.
    Label EntryLabel(int32_t entry) const { return m_entryLabels[static_cast<size_t>(entry)]; }

    // TPAG, then TXTR, then EMBI when any image is embedded; nothing for an empty set.
    void Write(GameDataWriter& writer);

private:
    struct Page {
        std::vector<uint8_t> rgba;
        int32_t width = 0;
        int32_t height = 0;
        // The shelf packer's state of a shared page.
        bool shared = false;
        int32_t shelfY = 0;
        int32_t shelfHeight = 0;
        int32_t cursorX = 0;
        PageEncoding encoding = PageEncoding::Png;
        bool external = false;
        uint32_t fileNumber = 0;
    };
    void WriteGroups(GameDataWriter& writer);
    bool Place(Page& page, int32_t width, int32_t height, int32_t* x, int32_t* y);

    int32_t m_pageSize;
    std::vector<Page> m_pages;
    std::vector<PageEntryPlacement> m_entries;
    std::vector<std::pair<std::string, int32_t>> m_embedded;
    std::vector<Label> m_entryLabels;
    std::vector<TextureGroupPlan> m_groups;
};

// Reads a PNG file as RGBA bytes; throws std::runtime_error when it cannot.
std::vector<uint8_t> ReadPngFile(const std::string& path, int32_t* width, int32_t* height);

struct GameDescription;
// Page encodings, external pages and texture groups of the description.
void ApplyPageDescriptions(TexturePageSet& pages, const GameDescription& description);

// Adds the description's images to the set in order, so image i is entry i.
void AddDescribedImages(TexturePageSet& pages, const std::vector<TextureImageDescription>& images);

}  // namespace gamedata
