// The codecs' own tests decode outside pictures on the main thread on purpose: nothing else
// here runs a screen.
#include <gtest/gtest.h>

#include "kit/graphics/Codecs.h"

namespace {

class AllowMainThreadDecodes : public ::testing::Environment {
public:
    void SetUp() override { kit::codecs::allowMainThreadDecodes(true); }
};

const auto* const kAllow = ::testing::AddGlobalTestEnvironment(new AllowMainThreadDecodes);

}  // namespace
