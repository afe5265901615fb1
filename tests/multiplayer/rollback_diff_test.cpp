// The difference report between two rollback states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/multiplayer/rollback_diff.h"
#include "tests/multiplayer/rollback_state_fixture.h"
#include "tests/support/capturing_console.h"

namespace rollback_state_test {
namespace {

class RollbackDiff : public RollbackStateTest {
protected:
    std::string Report(const Saved& base, const Saved& rollback)
    {
        test_support::CapturingConsole console;
        tagIConsole* was = g_DebugConsole;
        g_DebugConsole = &console;
        RollbackDiffContext context;
        RollbackDiff_Report(&context, base.state.data(), static_cast<int32_t>(base.state.size()),
                            rollback.state.data(), static_cast<int32_t>(rollback.state.size()));
        g_DebugConsole = was;
        return console.text;
    }
    static std::string Frame(const std::string& body, size_t length)
    {
        return "============= Diff =============\nDiff at byte position " + std::to_string(length) + "\n" + body +
               "=========== End Diff ===========\n";
    }
};

TEST_F(RollbackDiff, IdenticalStatesGiveOnlyTheFrameOfTheReport)
{
    CInstance* a = Make();
    Set(a, "hp", Real(3));
    const Saved saved = Save();
    EXPECT_EQ(Report(saved, saved), Frame("", saved.state.size()));
}

TEST_F(RollbackDiff, ValuesAreComparedByKind)
{
    struct Case {
        const char* what;
        uint32_t kind;
        double base;
        double rollback;
        const char* line;  // "" for none
    };
    const Case cases[] = {
        {"beyond single precision", VALUE_REAL, 1.0, 1.0 + 1e-12, ""},
        {"bools truncate", VALUE_BOOL, 2.7, 2.2, ""},
        {"numbers", VALUE_REAL, 2.7, 2.2, "Instance 0 (obj_managed) diff in varMap.v: 2.700000 2.200000\n"},
        {"bools", VALUE_BOOL, 1.0, 0.0, "Instance 0 (obj_managed) diff in varMap.v: 1 0\n"},
    };
    CInstance* a = Make();
    for (const Case& c : cases) {
        RValue value;
        RValue_InitReal(&value, c.base);
        value.kind = c.kind;
        Set(a, "v", value);
        const Saved base = Save();
        value.real = c.rollback;
        Set(a, "v", value);
        const Saved rollback = Save();
        const std::string report = Report(base, rollback);
        EXPECT_NE(report.find(c.line), std::string::npos) << c.what << "\n" << report;
        EXPECT_EQ(report.find("Instance 0"), *c.line == 0 ? std::string::npos : report.find(c.line)) << c.what;
    }
}

TEST_F(RollbackDiff, ExtraVariablesAndUnsharedCopiesAreReported)
{
    CInstance* a = Make();
    Set(a, "hp", Real(3));
    const Saved base = Save();
    Set(a, "extra", Real(1));
    EXPECT_NE(Report(base, Save()).find("Diff in number of hashmap elements [0]"), std::string::npos);

    // One struct in two variables against two equal structs.
    CInstance* b = Make();
    const RValue shared = NewStruct();
    Set(b, "first", shared);
    Set(b, "second", shared);
    const Saved sharing = Save();
    Set(b, "first", NewStruct());
    const Saved copies = Save();
    const std::string report = Report(sharing, copies);
    EXPECT_NE(report.find("Instance 1 (obj_managed) diff in graph structure: orig instance seen: 1 rollback instance "
                          "seens: 0\n"),
              std::string::npos)
        << report;
}

}  // namespace
}  // namespace rollback_state_test
