// Tables of scripts with the result code and last value each should give, run through the test host.
#pragma once
#include "TestHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvn::test {

struct Case {
    const char* script;
    int code;
    const char* text;  // null: no text
};

inline void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        TestHost host;
        const RunResult r = host.Run(c.script);
        EXPECT_EQ(r.code, c.code) << c.script;
        if (c.text) {
            EXPECT_EQ(r.text.value_or("(none)"), c.text) << c.script;
        } else {
            EXPECT_FALSE(r.text.has_value()) << c.script << " gave " << *r.text;
        }
    }
}

}  // namespace qvn::test
