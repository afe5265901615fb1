// Libraries most games never use are loaded by their first use, not with
// the program: their loading and relocation would be resident in every run.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

#include "platform/net/tls_client.h"
#include "runner/saveload/zip_archive.h"

namespace optional_libraries_test {

// The libraries the program itself names, as the loader loads them at start.
std::vector<std::string> ProgramNeeds()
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

bool Loaded(const char* library)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

TEST(OptionalLibraries, ArchivesAndSecureConnectionsLoadTheirLibrariesOnFirstUse)
{
    bool window = false;
    for (const std::string& name : ProgramNeeds()) {
        for (const char* optional : {"libzip", "libssl", "libcrypto"})
            EXPECT_EQ(name.find(optional), std::string::npos) << name;
        window = window || name.starts_with("libSDL2");
    }
    // Read right, the list holds the window library the program is linked with.
    EXPECT_TRUE(window);
    // Nothing else the program loads brings them in either.
    EXPECT_FALSE(Loaded("libzip.so.4"));
    EXPECT_FALSE(Loaded("libssl.so.3"));
    EXPECT_FALSE(Loaded("libcrypto.so.3"));

    // An archive that is not there opens nothing, through the loaded library.
    EXPECT_EQ(Unzip_ToFolder("/nonexistent/none.zip", "/nonexistent"), 0);
    EXPECT_TRUE(Loaded("libzip.so.4"));
    // Text that holds no certificate trusts nothing, through the loaded library.
    EXPECT_FALSE(TlsClient_TrustPem("no certificate here"));
    EXPECT_TRUE(Loaded("libssl.so.3"));
    TlsClient_ResetTrust();
}

}  // namespace optional_libraries_test
