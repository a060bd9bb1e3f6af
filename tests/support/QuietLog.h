#pragma once
// A fixture whose log lines stay out of the test's output and are open to it.
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

namespace razoz::test {

class QuietLog : public ::testing::Test {
protected:
    LogCapture lines;
};

}  // namespace razoz::test
