// Libraries most games never use are loaded by their first use, not with
// the program: their loading and relocation would be resident in every run.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/net/tls_client.h"
#include "runner/saveload/zip_archive.h"
#include "tests/support/program_libraries.h"

namespace optional_libraries_test {

bool Loaded(const char* library)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

TEST(OptionalLibraries, ArchivesAndSecureConnectionsLoadTheirLibrariesOnFirstUse)
{
    bool window = false;
    for (const std::string& name : test_support::ProgramNeeds()) {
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
