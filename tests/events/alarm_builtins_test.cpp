// alarm_get and alarm_set on self, called by name as compiled code calls them.
#include <gtest/gtest.h>

#include "runner/bindings/builtin_registry.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/script/builtin_table.h"
#include "tests/support/runner_fixture.h"
#include "tests/support/writer_game.h"

namespace alarm_builtins_test {

using test_support::CallBuiltin;

class AlarmBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        Builtin_FreeTable();
        BuiltinRegistry_RegisterGroups();
        m_self = new CInstance(0.0f, 0.0f, 200000, -1, false);
    }
    void TearDown() override
    {
        m_self->PreFree();
        OVObjectBase_Free(m_self, false);
        Builtin_FreeTable();
    }

    double Get(double alarm) { return RValue_ToReal(CallBuiltin("alarm_get", m_self, {alarm}).get()); }

    CInstance* m_self = nullptr;
};

TEST_F(AlarmBuiltins, AlarmsZeroToElevenHoldTheirStepsOthersReadMinusOne)
{
    CallBuiltin("alarm_set", m_self, {0.0, 30.0});
    CallBuiltin("alarm_set", m_self, {11.0, 5.0});
    CallBuiltin("alarm_set", m_self, {12.0, 7.0});  // no such alarm: ignored
    CallBuiltin("alarm_set", m_self, {-1.0, 7.0});
    const struct {
        double alarm, steps;
    } cases[] = {{0, 30}, {11, 5}, {1, -1}, {12, -1}, {-1, -1}, {100, -1}};
    for (const auto& c : cases) EXPECT_EQ(Get(c.alarm), c.steps) << c.alarm;
    EXPECT_EQ(Instance_GetAlarm(m_self, 11), 5);
    // Without self (a call from no instance) there is no alarm to read.
    EXPECT_EQ(RValue_ToReal(CallBuiltin("alarm_get", nullptr, {0.0}).get()), -1.0);
}

}  // namespace alarm_builtins_test
