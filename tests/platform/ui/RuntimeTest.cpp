/*
 * Checks that Runtime::ObjectCount rises by one for each framework object alive in a scope (a
 * window, a label, a timer, a picture, a socket and then the picture's mask) and falls back to its
 * starting value once the scope has ended.
 */
#include <gtest/gtest.h>

#include "platform/base/Picture.h"
#include "platform/base/Runtime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HTTPSocket.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"

namespace {

TEST(RuntimeTest, ObjectCountFollowsFrameworkObjects) {
    const int before = rb::Runtime::ObjectCount();
    {
        rb::Window window;
        auto label = rb::Make<rb::Label>();
        rb::Timer timer(window);
        rb::Picture picture(4, 4);
        rb::HTTPSocket socket;
        EXPECT_EQ(rb::Runtime::ObjectCount(), before + 5);
        picture.Mask(true);  // a mask is a picture of its own
        EXPECT_EQ(rb::Runtime::ObjectCount(), before + 6);
    }
    EXPECT_EQ(rb::Runtime::ObjectCount(), before);
}

}  // namespace
