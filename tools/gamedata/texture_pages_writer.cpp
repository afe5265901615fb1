/*
 * Collects images on pages, keeps one placement entry per image, and serialises both into chunks.
 * Images go through AddImage or AddTrimmedImage, which pick a page with Place and end in AddEntry;
 * whole pages come in through AddPage. Page and entry indexes are positions in vectors that only
 * grow, so they stay good for later calls. Encodings, external marks and groups refer to pages by
 * index and are applied once the pages exist. Write then emits the chunks and records the entry
 * labels, and ExternalPageFiles builds a set of its own to encode the pages stored outside the
 * game data.
 */
#include "tools/gamedata/texture_pages_writer.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/gamedata/fioq_encoder.h"
#include "tools/gamedata/font_baker.h"
#include "tools/gamedata/fonts_writer.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

namespace {

// Images on a shared page keep a clear pixel between them, so filtering at
// an image's edge never reaches its neighbour.
constexpr int32_t kPagePadding = 1;

// The outer remainder makes an aligned size add nothing. A page entry has eleven 16-bit fields, 22
// bytes, so it gets 2 bytes of padding.
void PagesWriter_PadToWord(ChunkBuilder& chunk) { chunk.Pad((4 - chunk.Size() % 4) % 4); }

}  // namespace

// The page is not marked shared, so AddImage packs nothing else onto it. No entry is made here:
// the caller adds its own with AddEntry.
int32_t TexturePageSet::AddPage(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    // The signs are tested before the casts, since a negative size would turn into a huge size_t.
    // Multiplying as size_t keeps a large page from overflowing 32-bit arithmetic.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument("a texture page needs width x height RGBA pixels");
    Page page;
    page.rgba = rgba;
    page.width = width;
    page.height = height;
    m_pages.push_back(std::move(page));
    return static_cast<int32_t>(m_pages.size() - 1);
}

// Fills a page in rows, left to right, and opens a new row below when the current one has no width
// left. On a 1024 page, images of 401 x 101 land at (0, 0) and (401, 0); the third would end at
// 1203, so it goes to (0, 101). The sizes passed in already include the padding. On failure x and
// y are left alone, but a row closed by the attempt stays closed.
bool TexturePageSet::Place(Page& page, int32_t width, int32_t height, int32_t* x, int32_t* y)
{
    if (page.cursorX + width > page.width) {
        page.shelfY += page.shelfHeight;
        page.shelfHeight = 0;
        page.cursorX = 0;
    }
    // The width is tested again because an image wider than the page does not fit even in a fresh
    // row.
    if (page.cursorX + width > page.width || page.shelfY + height > page.height) return false;
    *x = page.cursorX;
    *y = page.shelfY;
    page.cursorX += width;
    // The row is as high as its tallest image, so the next row starts below all of them.
    page.shelfHeight = std::max(page.shelfHeight, height);
    return true;
}

// Tries the shared pages in index order and takes the first with room, so earlier pages go on
// filling after later ones are opened. The returned entry index is not a page index.
int32_t TexturePageSet::AddImage(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument("an image needs width x height RGBA pixels");
    // Padding is added on the right and bottom only, which is enough to part neighbours. It also
    // counts at the page's edge: with a page size of 1024, an image 1023 wide can share a page,
    // while one 1024 wide gets its own.
    const int32_t paddedWidth = width + kPagePadding;
    const int32_t paddedHeight = height + kPagePadding;
    int32_t pageIndex = -1;
    int32_t x = 0;
    int32_t y = 0;
    // An image too large to share becomes a page of exactly its own size, so x and y stay 0 and no
    // padding is stored.
    if (paddedWidth > m_pageSize || paddedHeight > m_pageSize) {
        pageIndex = AddPage(rgba, width, height);
    } else {
        for (size_t i = 0; i < m_pages.size() && pageIndex < 0; ++i)
            if (m_pages[i].shared && Place(m_pages[i], paddedWidth, paddedHeight, &x, &y))
                pageIndex = static_cast<int32_t>(i);
        if (pageIndex < 0) {
            Page page;
            page.shared = true;
            page.width = page.height = m_pageSize;
            // Zero bytes are clear pixels, so padding and unused space need no further writing.
            page.rgba.assign(static_cast<size_t>(m_pageSize) * static_cast<size_t>(m_pageSize) * 4, 0);
            m_pages.push_back(std::move(page));
            pageIndex = static_cast<int32_t>(m_pages.size() - 1);
            // Cannot fail: the padded size was checked against the page size above and the page is
            // empty.
            Place(m_pages.back(), paddedWidth, paddedHeight, &x, &y);
        }
        // Taken only after the page is chosen, because push_back may move the pages and leave an
        // earlier reference dangling.
        Page& page = m_pages[static_cast<size_t>(pageIndex)];
        // Copies row by row, since the page is usually wider than the image. Only the image's own
        // width is copied, which leaves the padding clear.
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(&page.rgba[(static_cast<size_t>(y + row) * static_cast<size_t>(page.width) + x) * 4],
                        &rgba[static_cast<size_t>(row) * static_cast<size_t>(width) * 4],
                        static_cast<size_t>(width) * 4);
    }
    // Describes an untrimmed image: stored, crop and full size are equal and the offsets stay 0.
    // AddTrimmedImage changes the offsets and full size afterwards.
    PageEntryPlacement placement;
    placement.page = pageIndex;
    placement.x = x;
    placement.y = y;
    placement.width = placement.cropWidth = placement.originalWidth = width;
    placement.height = placement.cropHeight = placement.originalHeight = height;
    return AddEntry(placement);
}

// Finds the bounding box of the visible pixels, packs only that, and notes in the entry where the
// box sat. If an 8 x 8 image has visible pixels in columns 2 to 5 and rows 3 to 4, a 4 x 2 image
// is packed with offsets (2, 3) and full size 8 x 8.
int32_t TexturePageSet::AddTrimmedImage(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument("an image needs width x height RGBA pixels");
    // The bounds start inside out, so the first visible pixel sets all four, and right stays -1 if
    // there is none.
    int32_t left = width, top = height, right = -1, bottom = -1;
    // Tests the alpha byte, the fourth of each pixel. Any value but 0 counts as visible, so soft
    // edges are kept.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Keeps the top left pixel of a clear image; the crop is then 1 x 1, a size AddImage accepts.
    if (right < 0) left = top = right = bottom = 0;
    const int32_t cropWidth = right - left + 1, cropHeight = bottom - top + 1;
    std::vector<uint8_t> cropped(static_cast<size_t>(cropWidth) * static_cast<size_t>(cropHeight) * 4);
    for (int32_t row = 0; row < cropHeight; ++row)
        std::memcpy(&cropped[static_cast<size_t>(row) * static_cast<size_t>(cropWidth) * 4],
                    &rgba[(static_cast<size_t>(top + row) * static_cast<size_t>(width) + static_cast<size_t>(left)) * 4],
                    static_cast<size_t>(cropWidth) * 4);
    const int32_t index = AddImage(cropped, cropWidth, cropHeight);
    // AddImage recorded the cropped size as the full size with no offset. The reference is taken
    // after that call, as adding an entry may move the vector.
    PageEntryPlacement& entry = m_entries[static_cast<size_t>(index)];
    entry.xOffset = left;
    entry.yOffset = top;
    entry.originalWidth = width;
    entry.originalHeight = height;
    return index;
}

// Stores the placement as given, without checking its page or rectangle. The index is also the
// entry's position in TPAG.
int32_t TexturePageSet::AddEntry(const PageEntryPlacement& placement)
{
    m_entries.push_back(placement);
    return static_cast<int32_t>(m_entries.size() - 1);
}

// The entry index is not checked here; an index out of range throws when Write looks up its label
// for EMBI.
void TexturePageSet::Embed(const std::string& name, int32_t entry) { m_embedded.emplace_back(name, entry); }

// Only records the choice, which EncodePage reads later. A page index out of range, negative ones
// included, throws std::out_of_range from at().
void TexturePageSet::SetPageEncoding(int32_t page, PageEncoding encoding)
{
    m_pages.at(static_cast<size_t>(page)).encoding = encoding;
}

// Write still gives the page a record with its size and file number, but with data length 0 and
// offset 0.
void TexturePageSet::SetPageExternal(int32_t page, uint32_t fileNumber)
{
    m_pages.at(static_cast<size_t>(page)).external = true;
    m_pages.at(static_cast<size_t>(page)).fileNumber = fileNumber;
}

// Encodes afresh on each call and ignores the external mark, so Write can embed the result and
// ExternalPageFiles can put it in a file.
std::vector<uint8_t> TexturePageSet::EncodePage(int32_t index) const
{
    const Page& page = m_pages.at(static_cast<size_t>(index));
    const auto width = static_cast<uint32_t>(page.width);
    const auto height = static_cast<uint32_t>(page.height);
    switch (page.encoding) {
    case PageEncoding::Fioq: return EncodeFioq(page.rgba.data(), width, height);
    case PageEncoding::FioqBzip2: return EncodeFioqBzip2(page.rgba.data(), width, height);
    case PageEncoding::Png: break;
    }
    return EncodePng(page.rgba, page.width, page.height);
}

// TGIN: version 1, the groups' offsets, then each group's record and its
// lists (pages by TXTR index, then sprites, fonts and tilesets).
void TexturePageSet::WriteGroups(GameDataWriter& writer)
{
    ChunkBuilder& groups = writer.AddChunk("TGIN");
    groups.U32(1);
    groups.U32(static_cast<uint32_t>(m_groups.size()));
    // Reserves one word per group, because a record's position is known only once the records
    // before it, with their lists of varying length, are written.
    const uint32_t slots = groups.Size();
    groups.Pad(4 * m_groups.size());
    for (size_t i = 0; i < m_groups.size(); ++i) {
        const TextureGroupPlan& group = m_groups[i];
        groups.PatchLabelRef(slots + 4 * static_cast<uint32_t>(i), groups.Here());
        groups.StringRef(group.name);
        // An empty directory or extension is passed as no string rather than as an empty one.
        groups.StringRef(group.directory.empty() ? std::nullopt : std::optional<std::string>(group.directory));
        groups.StringRef(group.extension.empty() ? std::nullopt : std::optional<std::string>(group.extension));
        groups.U32(group.dynamic ? 1 : 0);
        // Four list offsets follow the flag: pages at byte 0, sprites at 4, fonts at 8 and
        // tilesets at 12. Each is patched when its list starts.
        const uint32_t listSlots = groups.Size();
        groups.Pad(16);
        groups.PatchLabelRef(listSlots, groups.Here());
        groups.U32(static_cast<uint32_t>(group.pages.size()));
        for (int32_t page : group.pages) groups.I32(page);
        const std::vector<int32_t>* lists[3] = {&group.sprites, &group.fonts, &group.tilesets};
        // Starts at 1 because slot 0 belongs to the page list, hence the list - 1 when indexing
        // the array.
        for (uint32_t list = 1; list < 4; ++list) {
            groups.PatchLabelRef(listSlots + 4 * list, groups.Here());
            groups.U32(static_cast<uint32_t>(lists[list - 1]->size()));
            for (int32_t index : *lists[list - 1]) groups.I32(index);
        }
    }
}

// TPAG has to come before EMBI, which points at the entry labels gathered here. Other writers can
// ask for EntryLabel only after this has run.
void TexturePageSet::Write(GameDataWriter& writer)
{
    // With no pages and no entries nothing is written, not even groups that were added.
    if (m_pages.empty() && m_entries.empty()) return;
    // The pages' reader turns the groups' page lists into texture ids.
    if (!m_groups.empty()) WriteGroups(writer);
    ChunkBuilder& entries = writer.AddChunk("TPAG");
    entries.U32(static_cast<uint32_t>(m_entries.size()));
    const uint32_t entrySlots = entries.Size();
    entries.Pad(4 * m_entries.size());
    // A repeated call starts the labels anew, so they match the entries of the latest run.
    m_entryLabels.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const PageEntryPlacement& e = m_entries[i];
        m_entryLabels.push_back(entries.Here());
        entries.PatchLabelRef(entrySlots + 4 * static_cast<uint32_t>(i), m_entryLabels.back());
        // The field order is the record layout, with the page index last. Each value is cut to 16
        // bits, so coordinates, sizes and page indexes must lie within 0 to 65535.
        for (int32_t field : {e.x, e.y, e.width, e.height, e.xOffset, e.yOffset, e.cropWidth, e.cropHeight,
                              e.originalWidth, e.originalHeight, e.page})
            entries.U16(static_cast<uint16_t>(field));
        PagesWriter_PadToWord(entries);
    }

    ChunkBuilder& textures = writer.AddChunk("TXTR");
    textures.U32(static_cast<uint32_t>(m_pages.size()));
    const uint32_t textureSlots = textures.Size();
    textures.Pad(4 * m_pages.size());
    // Encoded images are held until all page records are out: a record needs its image's byte
    // length, while the image data follows the last record.
    std::vector<std::vector<uint8_t>> images;
    std::vector<uint32_t> dataSlots;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const Page& page = m_pages[i];
        images.push_back(page.external ? std::vector<uint8_t>{} : EncodePage(static_cast<int32_t>(i)));
        textures.PatchLabelRef(textureSlots + 4 * static_cast<uint32_t>(i), textures.Here());
        textures.U32(0);  // flags
        textures.U32(0);  // mip limit
        textures.U32(static_cast<uint32_t>(images.back().size()));
        textures.U32(static_cast<uint32_t>(page.width));
        textures.U32(static_cast<uint32_t>(page.height));
        textures.U32(page.fileNumber);
        // Remembers where the data offset goes; the 0 written there stays for an external page and
        // is patched for the others.
        dataSlots.push_back(textures.Size());
        textures.U32(0);
    }
    for (size_t i = 0; i < images.size(); ++i) {
        if (m_pages[i].external) continue;  // offset 0: the page is a file of its own
        textures.PatchLabelRef(dataSlots[i], textures.Here());
        textures.Bytes(images[i].data(), images[i].size());
        // The next image starts on a word boundary. The length in the record leaves this padding
        // out.
        PagesWriter_PadToWord(textures);
    }

    if (m_embedded.empty()) return;
    ChunkBuilder& embedded = writer.AddChunk("EMBI");
    embedded.U32(1);
    embedded.U32(static_cast<uint32_t>(m_embedded.size()));
    for (const auto& [name, entry] : m_embedded) {
        embedded.StringRef(name);
        embedded.LabelRef(m_entryLabels.at(static_cast<size_t>(entry)));
    }
}

// Width and height are set only when decoding succeeds; both failures throw before that.
std::vector<uint8_t> ReadPngFile(const std::string& path, int32_t* width, int32_t* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        throw std::runtime_error("cannot read the PNG file " + path);
    // Set between the two libpng calls: it makes libpng convert any colour type to four 8-bit
    // channels, and PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0)
        throw std::runtime_error("cannot decode the PNG file " + path);
    *width = static_cast<int32_t>(image.width);
    *height = static_cast<int32_t>(image.height);
    return rgba;
}

void AddDescribedImages(TexturePageSet& pages, const std::vector<TextureImageDescription>& images)
{
    for (const TextureImageDescription& image : images) {
        int32_t width = image.width;
        int32_t height = image.height;
        std::vector<uint8_t> rgba;
        // A file supplies its own size, which replaces the described one. Inline pixels rely on
        // the described width and height, and AddImage throws if their count does not match.
        if (!image.file.empty()) {
            rgba = ReadPngFile(image.file, &width, &height);
        } else {
            rgba.resize(image.pixels.size() * 4);
            // Takes the channels from the low byte up: 0x80332211 becomes red 0x11, green 0x22,
            // blue 0x33, alpha 0x80.
            for (size_t i = 0; i < image.pixels.size(); ++i)
                for (int channel = 0; channel < 4; ++channel)
                    rgba[i * 4 + channel] = static_cast<uint8_t>(image.pixels[i] >> (8 * channel));
        }
        const int32_t entry = pages.AddImage(rgba, width, height);
        if (image.embedded) pages.Embed(image.name, entry);
    }
}

// Must run after all pages it names have been added, since it checks the page numbers against the
// current count. "png" needs no call because it is a page's default.
void ApplyPageDescriptions(TexturePageSet& pages, const GameDescription& description)
{
    for (const TexturePageDescription& page : description.texturePages) {
        if (page.page < 0 || page.page >= pages.PageCount())
            throw std::invalid_argument("a texture page description names no page");
        if (page.encoding == "fioq") pages.SetPageEncoding(page.page, PageEncoding::Fioq);
        else if (page.encoding == "2zoq") pages.SetPageEncoding(page.page, PageEncoding::FioqBzip2);
        else if (page.encoding != "png") throw std::invalid_argument("unknown texture page encoding " + page.encoding);
        if (page.external) pages.SetPageExternal(page.page, page.fileNumber);
    }
    // The groups' page, sprite, font and tileset indexes are passed on unchecked.
    for (const TextureGroupDescription& group : description.textureGroups)
        pages.AddGroup(TextureGroupPlan{group.name, group.directory, group.extension, group.dynamic, group.pages,
                                        group.sprites, group.fonts, group.tilesets});
}

// Rebuilds the pages from the description, images first and fonts second. That order decides the
// page numbers the description refers to.
std::vector<ExternalPageFile> ExternalPageFiles(const GameDescription& description)
{
    TexturePageSet pages(description.texturePageSize);
    AddDescribedImages(pages, description.images);
    AddFontPages(pages, description.fonts);
    ApplyPageDescriptions(pages, description);
    std::vector<ExternalPageFile> files;
    for (const TexturePageDescription& page : description.texturePages) {
        if (!page.external) continue;
        const TextureGroupDescription* owner = nullptr;
        // If several groups list the page, the first one in the description names the file.
        for (const TextureGroupDescription& group : description.textureGroups)
            for (int32_t member : group.pages)
                if (member == page.page && owner == nullptr) owner = &group;
        // Page 3 in no group becomes texture_3.ovtex. With file number 2 in a group "level" with
        // directory "dyn" and extension ".bin", it becomes dyn/level_2.bin; the extension must
        // bring its own dot.
        std::string name = "texture_" + std::to_string(page.page) + ".ovtex";
        if (owner != nullptr) {
            name = owner->name + "_" + std::to_string(page.fileNumber) + owner->extension;
            if (!owner->directory.empty()) name = owner->directory + "/" + name;
        }
        files.push_back(ExternalPageFile{name, pages.EncodePage(page.page)});
    }
    return files;
}

}  // namespace gamedata
