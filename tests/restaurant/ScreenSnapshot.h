#pragma once
// Screens that the tour cannot reach are seen through their tests: the window is rendered,
// and written as "<name>.png" into $RAZOZ_SNAPSHOT_DIR when that names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/ui/Snapshot.h"
#include "tests/support/ui/ScreenDriver.h"

namespace restaurant_test {

inline void snapshotScreen(razoz::test::ScreenDriver& driver, const std::string& name) {
    driver.pump();
    driver.layout();
    auto picture = kit::snapshot(driver.windowPtr().get());
    ASSERT_TRUE(picture) << name;
    if (const char* dir = std::getenv("RAZOZ_SNAPSHOT_DIR"); dir && *dir) {
        EXPECT_TRUE(kit::writeSnapshot(driver.windowPtr().get(), std::string(dir) + "/" + name + ".png")) << name;
    }
}

}  // namespace restaurant_test
