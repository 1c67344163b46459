/*
 * Tests GetAsyncKeyState against a live X server. A Keyboard opens a second client connection and
 * fakes key presses with XTest, and the tests read what the platform call reports. A key down
 * reads with 0x8000 set, and a press since the last question adds 0x0001, which reading clears.
 * SetKeyStateSource swaps in a function that answers instead of the display.
 */
#include "platform/key_state.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>

namespace {

// A second client of the test's X server that presses keys, as another
// program (or the user at the keyboard) would.
class Keyboard {
public:
    // With a null pointer, XOpenDisplay uses DISPLAY; unique_ptr never calls XCloseDisplay on a
    // null connection.
    Keyboard()
        : display_(XOpenDisplay(nullptr), XCloseDisplay)
    {
    }
    bool ready() const { return display_ != nullptr; }
    void Set(KeySym symbol, bool down)
    {
        // XSync waits until the server has handled the fake event, so the next question already
        // sees it.
        XTestFakeKeyEvent(display_.get(), XKeysymToKeycode(display_.get(), symbol), down ? True : False, CurrentTime);
        XSync(display_.get(), False);
    }

private:
    std::unique_ptr<Display, int (*)(Display*)> display_;
};

TEST(KeyStateTest, FollowsTheDisplayWhicheverClientPressed)
{
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.ready());
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF9), 0);

    keyboard.Set(XK_F9, true);
    EXPECT_NE(platform::GetAsyncKeyState(platform::VkF9), 0);
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF8), 0);
    EXPECT_NE(platform::GetAsyncKeyState(platform::VkF9), 0) << "a key held down reads as down every time";

    keyboard.Set(XK_F9, false);
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF9), 0);
}

TEST(KeyStateTest, TapBetweenTwoQuestionsCountsOnce)
{
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.ready());
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF10), 0);
    keyboard.Set(XK_F10, true);
    keyboard.Set(XK_F10, false);
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF11), 0) << "other keys were not pressed";
    // The key went down and up between two questions: only the "pressed since" bit, 0x0001, is
    // set.
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF10), 0x0001) << "pressed since, up now";
    // The earlier read cleared the press, so it is not reported twice.
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF10), 0) << "counted once";

    keyboard.Set(XK_F10, true);
    // 0x8001 means down now and newly pressed; as a signed 16-bit value it is negative, hence the
    // casts.
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF10), static_cast<std::int16_t>(0x8001));
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF10), static_cast<std::int16_t>(0x8000)) << "held down";
    keyboard.Set(XK_F10, false);
}

TEST(KeyStateTest, KeysOutsideTheFunctionKeysReadAsUp)
{
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.ready());
    keyboard.Set(XK_F12, true);
    EXPECT_NE(platform::GetAsyncKeyState(platform::VkF12), 0);
    // The code after F12 reads as up even while F12 is down.
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF12 + 1), 0);
    keyboard.Set(XK_F12, false);
}

TEST(KeyStateTest, TheSourceSeamAnswersInsteadOfTheSystem)
{
    platform::SetKeyStateSource([](int key) { return key == platform::VkF5; });
    EXPECT_NE(platform::GetAsyncKeyState(platform::VkF5), 0);
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF6), 0);
    // An empty source goes back to the display, where F5 is not pressed.
    platform::SetKeyStateSource({});
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF5), 0);
}

} // namespace
