// Vertex formats: element layout, semantic indexes, the registry's ids and
// the misuse reports of the vertex_format_* built-ins.
#include <gtest/gtest.h>

#include <vector>

#include "runner/core/object/object_base.h"
#include "tests/gfx/batcher/vertex_test_support.h"

namespace vertex_formats_test {

// Builds vertex formats through the script built-ins and checks what the registry recorded for
// them. A test opens a format with begin, adds elements and closes it with end, which yields a
// reference; IdOf takes the id out of it, and VertexFormat_Get turns the id into the record under
// test. The layout is also read as a script sees it, through the info object. The helper here
// fetches that object's members by name and gives -999 for a missing one, so the comparison fails
// instead of dereferencing null.
double Member(qwl::Value& object, const char* name)
{
    const RValue* member = OVObjectBase_FindMember(object->obj, name);
    return member != nullptr ? RValue_ToReal(member) : -999.0;
}

// Offsets are running sums of the sizes before them: position takes bytes 0 to 7, colour 8 to 11
// and texcoord 12 to 19, which makes the stride 20.
TEST_F(VertexBuiltinsTest, ElementsArePackedInAddOrder)
{
    qwl::Value format = Format({"position", "colour", "texcoord"});
    const VertexFormatRecord* record = VertexFormat_Get(IdOf(format));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->stride, 20u);
    // One bit per usage number: usages 1, 2 and 4 give 2 + 4 + 16 = 22.
    EXPECT_EQ(record->usageMask, 22u);
    EXPECT_EQ(record->elementMask, 7u);

    qwl::Value info = Call("vertex_format_get_info", {format});
    ASSERT_EQ(RValue_Kind(info.get()), VALUE_OBJECT);
    EXPECT_EQ(Member(info, "stride"), 20);
    EXPECT_EQ(Member(info, "num_elements"), 3);
    const RValue* elements = OVObjectBase_FindMember(info->obj, "elements");
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->arr->m_length, 3);
    const double expected[3][4] = {{1, 2, 8, 0}, {2, 5, 4, 8}, {4, 2, 8, 12}};  // usage, type, size, offset
    for (int32_t i = 0; i < 3; ++i) {
        qwl::Value element(elements->arr->m_pItems[i]);
        EXPECT_EQ(Member(element, "usage"), expected[i][0]) << i;
        EXPECT_EQ(Member(element, "type"), expected[i][1]) << i;
        EXPECT_EQ(Member(element, "size"), expected[i][2]) << i;
        EXPECT_EQ(Member(element, "offset"), expected[i][3]) << i;
    }
}

TEST_F(VertexBuiltinsTest, RepeatedUsagesTakeRisingSemanticIndexes)
{
    qwl::Value format = Format({"position_3d", "texcoord", "colour", "texcoord"});
    const VertexFormatRecord* record = VertexFormat_Get(IdOf(format));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->inputs, nullptr);
    EXPECT_EQ(record->inputs[1].semanticIndex, 0u);
    EXPECT_EQ(record->inputs[3].semanticIndex, 1u);
    EXPECT_EQ(record->inputs[3].format, VertexFormat::Float2);
    VertexFormat type = VertexFormat::Float4;
    uint32_t offset = 0;
    ASSERT_TRUE(VertexFormats_FindElement(static_cast<int32_t>(IdOf(format)), 4, 1, &type, &offset));
    // 12 bytes of position_3d, 8 of the first texcoord and 4 of colour come first, so the second
    // texcoord starts at 24.
    EXPECT_EQ(offset, 24u);
    EXPECT_FALSE(VertexFormats_FindElement(static_cast<int32_t>(IdOf(format)), 4, 2, &type, &offset));
}

TEST_F(VertexBuiltinsTest, TheThirtyThirdNamedElementIsRefused)
{
    Call("vertex_format_begin", {});
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(ErrorOf("vertex_format_add_normal", {}), "") << i;
    // The refusal leaves the format open with its 32 elements, so the end below still registers
    // it.
    EXPECT_EQ(ErrorOf("vertex_format_add_normal", {}), "vertex_format_add_normal(): Too many elements");
    qwl::Value format = Call("vertex_format_end", {});
    EXPECT_EQ(VertexFormat_Get(IdOf(format))->elementCount, 32);
}

TEST_F(VertexBuiltinsTest, CustomElementsAreCheckedAndFiveAndSixAreTextureCoordinates)
{
    Call("vertex_format_begin", {});
    // The arguments are type, then usage. Neither refused call adds an element, which is why the
    // count below is 2.
    EXPECT_EQ(ErrorOf("vertex_format_add_custom", {7, 1}), "vertex_format_add_custom(): illegal types");
    EXPECT_EQ(ErrorOf("vertex_format_add_custom", {1, 15}), "vertex_format_add_custom(): illegal usage");
    EXPECT_EQ(ErrorOf("vertex_format_add_custom", {2, 6}), "");
    EXPECT_EQ(ErrorOf("vertex_format_add_custom", {6, 9}), "");
    const VertexFormatRecord* record = VertexFormat_Get(IdOf(Call("vertex_format_end", {})));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->elementCount, 2);
    // Added with usage 6 but stored as 4, the usage that texcoord elements carry.
    EXPECT_EQ(record->elements[0].usage, 4u);
    EXPECT_EQ(record->elements[0].type, 2u);
    // Type 2 is two floats, 8 bytes; the four bytes of type 6 follow and bring the stride to 12.
    EXPECT_EQ(record->elements[1].offset, 8u);
    EXPECT_EQ(record->inputs[1].format, VertexFormat::UByte4);
    EXPECT_EQ(record->stride, 12u);
}

TEST_F(VertexBuiltinsTest, MisuseIsReportedAndChangesNothing)
{
    EXPECT_EQ(ErrorOf("vertex_format_add_position", {}), "vertex_format_add_position(): haven't started a new format.");
    EXPECT_EQ(ErrorOf("vertex_format_add_custom", {1, 1}),
              "vertex_format_add_custom(): haven't started a new format.");
    EXPECT_EQ(ErrorOf("vertex_format_end", {}), "vertex_format_end(): Can't end format, you haven't started one yet.");
    EXPECT_EQ(ErrorOf("vertex_format_begin", {1}), "vertex_format_begin(): Illegal argument count");
    Call("vertex_format_begin", {});
    // The refused begin must not discard the format already open: the colour add and the end after
    // it still go through.
    EXPECT_EQ(ErrorOf("vertex_format_begin", {}),
              "vertex_format_begin(): Can't start a new format, still creating another one.");
    Call("vertex_format_add_colour", {});
    EXPECT_EQ(ErrorOf("vertex_format_end", {}), "");
    EXPECT_EQ(ErrorOf("vertex_format_end", {}), "vertex_format_end(): Can't end format, you haven't started one yet.");
    EXPECT_EQ(VertexFormat_Count(), 1);
}

TEST_F(VertexBuiltinsTest, IdsCountUpAndAreNeverReused)
{
    qwl::Value first = Format({"position"});
    EXPECT_EQ(IdOf(first), 0x1000000u);
    EXPECT_EQ(RValue_RefType(first.get()), static_cast<uint32_t>(REFTYPE_VERTEX_FORMAT));
    ASSERT_NE(VertexFormat_Get(IdOf(first)), nullptr);  // now the cached record
    Call("vertex_format_delete", {first});
    // The lookup before the delete left this record cached, so the delete has to drop the cached
    // entry as well as the registered one.
    EXPECT_EQ(VertexFormat_Get(IdOf(first)), nullptr);
    EXPECT_EQ(RValue_Kind(Call("vertex_format_get_info", {first}).get()), VALUE_UNDEFINED);
    Call("vertex_format_delete", {first});  // not registered: nothing happens

    qwl::Value second = Format({"position"});
    // Same layout as the deleted format, yet the next id, so a stale reference to the first does
    // not name the second.
    EXPECT_EQ(IdOf(second), 0x1000001u);
    EXPECT_EQ(VertexFormat_Count(), 1);
}

// A format's reference read back from its JSON text names it while the
// registry holds its id, and nothing once the format is deleted.
TEST_F(VertexBuiltinsTest, AFormatReferenceReadsBackWhileItsFormatExists)
{
    qwl::Value format = Format({"position"});
    qwl::Value text = Call("json_stringify", {format});
    ASSERT_STREQ(RValue_GetStringOrEmpty(text.get()), "\"@ref vertex format(16777216)\"");
    qwl::Value back = Call("json_parse", {text});
    ASSERT_EQ(RValue_Kind(back.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(back.get()), static_cast<uint32_t>(REFTYPE_VERTEX_FORMAT));
    EXPECT_EQ(IdOf(back), IdOf(format));
    Call("vertex_format_delete", {format});
    // The text still holds 16777216, the id in decimal, but the registry no longer has a format
    // under it.
    EXPECT_EQ(RValue_Kind(Call("json_parse", {text}).get()), VALUE_UNDEFINED);
}

// Ids that share a bucket are found, and deleting one leaves the others.
TEST_F(VertexBuiltinsTest, ManyFormatsShareBuckets)
{
    std::vector<qwl::Value> formats;
    // Strides alternate between 8 and 12, so a lookup that returned a neighbouring id's record
    // would show. Equal layouts keep separate records: deleting number 64 must leave 62 and 66
    // intact.
    for (int32_t i = 0; i < 200; ++i) formats.push_back(Format({i % 2 == 0 ? "position" : "position_3d"}));
    Call("vertex_format_delete", {formats[64]});
    for (int32_t i = 0; i < 200; ++i) {
        const VertexFormatRecord* record = VertexFormat_Get(IdOf(formats[static_cast<size_t>(i)]));
        if (i == 64) {
            EXPECT_EQ(record, nullptr);
            continue;
        }
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(record->stride, i % 2 == 0 ? 8u : 12u) << i;
    }
}

}  // namespace vertex_formats_test
