#include "platform/key_state.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

namespace {

// Without an X display the key state is SDL's, which a test sets by writing
// into SDL's own key array.
class KeyStateWithoutDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(80, 60, 32, SDL_SWSURFACE), nullptr);
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(KeyStateWithoutDisplay, ReadsSdlsKeyState)
{
    Uint8* keys = SDL_GetKeyState(nullptr);
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF10), 0);
    keys[SDLK_F10] = 1;
    EXPECT_NE(platform::GetAsyncKeyState(platform::VkF10), 0);
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF11), 0);
    keys[SDLK_F10] = 0;
    EXPECT_EQ(platform::GetAsyncKeyState(platform::VkF10), 0);
}

} // namespace
