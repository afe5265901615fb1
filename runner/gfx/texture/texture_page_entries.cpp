// Texture-page entries handed to game code as handles: a registry slot
// above every possible texture id, so a number from a script is looked up,
// never taken as an address.
#include <cstddef>
#include <vector>

#include "runner/gfx/texture/texture_pages.h"

namespace {

// Handles start far above any texture id the page table can reach.
constexpr int64_t kEntryHandleBase = int64_t{1} << 32;

std::vector<TexturePageEntry*> s_entryRegistry;
std::vector<uint32_t> s_freeEntrySlots;

int64_t EntryRegistry_Find(const TexturePageEntry* entry)
{
    for (size_t i = 0; i < s_entryRegistry.size(); ++i)
        if (s_entryRegistry[i] == entry) return static_cast<int64_t>(i);
    return -1;
}

}  // namespace

int64_t TexturePageEntry_Register(TexturePageEntry* entry)
{
    if (entry == nullptr) return -1;
    size_t slot = 0;
    if (!s_freeEntrySlots.empty()) {
        slot = s_freeEntrySlots.back();
        s_freeEntrySlots.pop_back();
        s_entryRegistry[slot] = entry;
    } else {
        slot = s_entryRegistry.size();
        s_entryRegistry.push_back(entry);
    }
    return kEntryHandleBase + static_cast<int64_t>(slot);
}

void TexturePageEntry_Unregister(TexturePageEntry* entry)
{
    const int64_t slot = EntryRegistry_Find(entry);
    if (slot < 0) return;
    s_entryRegistry[static_cast<size_t>(slot)] = nullptr;
    s_freeEntrySlots.push_back(static_cast<uint32_t>(slot));
}

int64_t TexturePageEntry_ToHandle(const TexturePageEntry* entry)
{
    if (entry == nullptr) return -1;
    const int64_t slot = EntryRegistry_Find(entry);
    return slot < 0 ? -1 : kEntryHandleBase + slot;
}

bool TexturePageEntry_IsHandle(int64_t value) { return TexturePageEntry_FromHandle(value) != nullptr; }

TexturePageEntry* TexturePageEntry_FromHandle(int64_t handle)
{
    if (handle < kEntryHandleBase) return nullptr;
    const int64_t slot = handle - kEntryHandleBase;
    if (slot >= static_cast<int64_t>(s_entryRegistry.size())) return nullptr;
    return s_entryRegistry[static_cast<size_t>(slot)];
}
