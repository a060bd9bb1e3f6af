/*
 * Asks the picture door for one source, then runs the main run loop until the callback sets
 * answered, and returns the image the callback was given.
 */
#include "tests/support/AskedPicture.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "tests/support/TimeScale.h"

namespace razoz::test {

kit::ImagePtr askedPicture(const kit::PictureSource& source, uint64_t maxPixels) {
    kit::PictureAsks asks;
    kit::PictureWish wish;
    wish.maxPixels = maxPixels;
    bool answered = false;
    kit::ImagePtr picture;
    asks.ask(source, wish, [&](const kit::ImagePtr& image) {
        picture = image;
        answered = true;
    });
    // On a timeout the test fails but picture is still null, so the caller gets nullptr as if the
    // door had answered with nothing.
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return answered; }, scaled(30))) << "the door never answered";
    return picture;
}

}  // namespace razoz::test
