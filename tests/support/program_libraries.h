// The libraries the test program itself names to be loaded with it (its
// DT_NEEDED entries), for tests that check what a run loads at start.
#pragma once

#include <link.h>

#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::string> ProgramNeeds()
{
    std::vector<std::string> needed;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
                const auto* dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                const char* strings = nullptr;
                for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d)
                    if (d->d_tag == DT_STRTAB)  // moved by the load address unless the loader did it
                        strings = reinterpret_cast<const char*>(
                            d->d_un.d_ptr < info->dlpi_addr ? info->dlpi_addr + d->d_un.d_ptr : d->d_un.d_ptr);
                for (const ElfW(Dyn)* d = dynamic; strings != nullptr && d->d_tag != DT_NULL; ++d)
                    if (d->d_tag == DT_NEEDED)
                        static_cast<std::vector<std::string>*>(out)->emplace_back(strings + d->d_un.d_val);
            }
            return 1;  // the first object is the program
        },
        &needed);
    return needed;
}

}  // namespace test_support
