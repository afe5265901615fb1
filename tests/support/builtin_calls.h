// Built-in calls the way the room tests make them: errors thrown as game code
// sees them and caught, so a test reads either the result or the message.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/conversions.h"
#include "tests/support/writer_game.h"

namespace test_support {

class BuiltinCalls {
protected:
    // The result, or the thrown message in error.
    qwl::Value Call(const char* name, std::vector<BuiltinArg> args, std::string* error = nullptr)
    {
        g_ErrorsThrow = true;
        qwl::Value result;
        try {
            result = CallBuiltin(name, nullptr, std::move(args));
        } catch (OVQWLException& exception) {
            if (error != nullptr) *error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return result;
    }
    double Num(const char* name, std::vector<BuiltinArg> args)
    {
        qwl::Value value = Call(name, std::move(args));
        return RValue_ToReal(value.get());
    }
    std::string ErrorOf(const char* name, std::vector<BuiltinArg> args)
    {
        std::string error;
        Call(name, std::move(args), &error);
        return error;
    }
    // The elements of an array result as reals; notArray for any other result.
    std::vector<double> RealsOf(const char* name, std::vector<BuiltinArg> args, std::vector<double> notArray)
    {
        qwl::Value value = Call(name, std::move(args));
        if (RValue_Kind(value.get()) != VALUE_ARRAY) return notArray;
        std::vector<double> reals;
        for (int32_t i = 0; i < value->arr->m_length; ++i) reals.push_back(RValue_ToReal(&value->arr->m_pItems[i]));
        return reals;
    }
};

}  // namespace test_support
