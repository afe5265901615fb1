// Secure map files and buffers: bound to the machine by their header.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/value/value.h"
#include "runner/encoding/base64.h"
#include "runner/json/json_ds.h"
#include "runner/system/ds_map_secure.h"
#include "runner/system/os_info.h"
#include "tests/storage/storage_fixture.h"

namespace ds_map_secure_test {

using Builtin = void (*)(RValue&, CInstance*, CInstance*, int32_t, RValue*);

// Gives each test a storage root and a single map with three entries, and calls the built-ins
// directly as C++ functions. Call, MapRef, Real and Text build their arguments; SavedFile and
// WriteFile get at the raw bytes behind them.
class DsMapSecure : public test_support::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        DS_FreeAll();
        // Each entry is a key, a number and a text. A null text makes the number the value, so
        // level is 3.0 and name is a string.
        m_map = DsMap_CreateFromPairs(3, "name", 0.0, "corvellan", "level", 3.0, nullptr, "ratio", 0.5, nullptr);
    }
    void TearDown() override
    {
        DS_FreeAll();
        Buffer_FreeAll();
        StorageTest::TearDown();
    }

    // Two arguments are passed in every case, b being a default value if the caller gives none.
    // They are released after the call, so a caller can build them in place and has nothing to
    // clean up.
    static RValue Call(Builtin builtin, RValue a, RValue b = RValue{})
    {
        RValue args[2] = {a, b};
        RValue result;
        RValue_InitUndefined(&result);
        builtin(result, nullptr, nullptr, 2, args);
        for (RValue& arg : args) RValue_Release(&arg);
        return result;
    }
    static RValue MapRef(int32_t map)
    {
        RValue reference;
        RValue_InitRefTyped(&reference, REFTYPE_DS_MAP, map);
        return reference;
    }
    static RValue Real(double real)
    {
        RValue value;
        RValue_InitReal(&value, real);
        return value;
    }
    static RValue Text(const char* text)
    {
        RValue value;
        RValue_WrapString(&value, text);
        return value;
    }
    std::string SavedFile(const char* name) const
    {
        std::ifstream file(Root() + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // Loads the file by name: the new map's index, or -2 for the real -1.
    static int32_t Load(const char* name)
    {
        const RValue result = Call(F_DsMapSecureLoad, Text(name));
        // A refused load returns the real -1, but a map reference can itself carry the index -1.
        // Mapping the real to -2 keeps the two apart, and -3 marks any other real.
        if (RValue_Kind(&result) == VALUE_REAL) return result.real == -1.0 ? -2 : -3;
        EXPECT_EQ(RValue_RefType(&result), REFTYPE_DS_MAP);
        return RValue_RefIndex(&result);
    }
    void WriteFile(const char* name, const std::string& bytes) const
    {
        // ofstream creates the file but no missing folders.
        std::filesystem::create_directories(Root());
        std::ofstream(Root() + name, std::ios::binary) << bytes;
    }

    int32_t m_map = -1;
};

TEST_F(DsMapSecure, SaveThenLoadGivesAnEqualMapUnderANewId)
{
    const RValue saved = Call(F_DsMapSecureSave, MapRef(m_map), Text("saves/secure.dat"));
    EXPECT_EQ(saved.real, 0.0);
    const std::string file = SavedFile("saves/secure.dat");
    // The header, then the base64 text alone: no terminator, no line break.
    const std::string json = DsMap_ToJsonText(m_map);
    char encoded[512] = {};
    // The one added to the size takes the terminating zero into the encoded bytes, so the decoded
    // text ends with a zero byte.
    Base64_EncodeBytes(json.c_str(), static_cast<int64_t>(json.size()) + 1, encoded, sizeof encoded);
    EXPECT_EQ(file, DsMap_SecureHeader(Machine_GetId()) + encoded);
    EXPECT_EQ(file.find('\n'), std::string::npos);

    const int32_t loaded = Load("saves/secure.dat");
    ASSERT_GE(loaded, 0);
    EXPECT_NE(loaded, m_map);
    EXPECT_EQ(DsMap_ToJsonText(loaded), json);
    EXPECT_EQ(Load("saves/missing.dat"), -2);
}

TEST_F(DsMapSecure, AnotherMachineOrAChangedHeaderByteIsRefused)
{
    const std::string text = DsMap_SecureText(m_map, Machine_GetId());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t map = -1;
    EXPECT_FALSE(DsMap_SecureRead(bytes, text.size(), Machine_GetId() + "0", &map));
    EXPECT_NE(DsMap_SecureHeader("a"), DsMap_SecureHeader("b"));
    EXPECT_EQ(DsMap_SecureHeader(""), DsMap_SecureHeader("NOT SUPPORTED"));
    for (size_t i = 0; i < kDsMapSecureHeaderLength; ++i) {
        std::string changed = text;
        // A '0' becomes '1' and anything else becomes '0', so the byte differs from the original
        // at each position.
        changed[i] = changed[i] == '0' ? '1' : '0';
        EXPECT_FALSE(
            DsMap_SecureRead(reinterpret_cast<const uint8_t*>(changed.data()), changed.size(), Machine_GetId(), &map))
            << i;
    }
    // A text one byte shorter than the header is refused even for the right machine.
    EXPECT_FALSE(DsMap_SecureRead(bytes, kDsMapSecureHeaderLength - 1, Machine_GetId(), &map));
    // The same refusal seen through the built-in, with only the first byte of the file altered.
    WriteFile("changed.dat", (text[0] == 'f' ? "e" : "f") + text.substr(1));
    EXPECT_EQ(Load("changed.dat"), -2);
}

TEST_F(DsMapSecure, ABodyThatIsNoJsonObjectGivesAMapReferenceWithIndexMinusOne)
{
    const std::string header = DsMap_SecureHeader(Machine_GetId());
    char encoded[64] = {};
    // Seven bytes are the six characters of the array and the terminating zero, as in a saved
    // file.
    Base64_EncodeBytes("[1, 2]", 7, encoded, sizeof encoded);
    WriteFile("array.dat", header + encoded);
    // The exclamation mark is not in the base64 alphabet. The header of both files is valid, so
    // the load passes it and still returns a map reference, though with no map behind it.
    WriteFile("garbage.dat", header + "!!!!");
    EXPECT_EQ(Load("array.dat"), -1);
    EXPECT_EQ(Load("garbage.dat"), -1);
}

TEST_F(DsMapSecure, TheBufferFormReadsFromThePositionOfTheHeader)
{
    // Header and encoded map need more than these 16 bytes, so the write has to enlarge the
    // buffer.
    const int32_t buffer = Buffer_Create(16, 1, 1);
    ASSERT_GE(buffer, 0);
    // The buffer is given as a plain number here and as a typed reference to the load below; both
    // forms are accepted.
    const RValue written = Call(F_DsMapSecureSaveBuffer, MapRef(m_map), Real(buffer));
    EXPECT_EQ(written.real, 0.0);
    RValue reference;
    RValue_InitRefTyped(&reference, REFTYPE_BUFFER, buffer);
    // Read on from where the write left the position: no header there.
    RValue result = Call(F_DsMapSecureLoadBuffer, reference);
    EXPECT_EQ(RValue_Kind(&result), VALUE_REAL);
    // Back to the first byte, where the write into the new buffer began and the header lies.
    Buffer_Get(buffer)->Seek(0, 0);
    result = Call(F_DsMapSecureLoadBuffer, reference);
    ASSERT_EQ(RValue_Kind(&result), VALUE_REF);
    EXPECT_EQ(DsMap_ToJsonText(RValue_RefIndex(&result)), DsMap_ToJsonText(m_map));
    EXPECT_EQ(Call(F_DsMapSecureLoadBuffer, Real(999)).real, -1.0);  // no such buffer
}

}  // namespace ds_map_secure_test
