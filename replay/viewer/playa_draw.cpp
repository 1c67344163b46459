/*
 * Low-level drawing onto the screen: apply_surface places a blit at a point, and drawcircle fills
 * discs pixel by pixel for the player dots and the status lamp.
 */
#include "replay/viewer/playa.h"

#include <cmath>

void apply_surface(int x, int y, SDL_Surface* source, SDL_Surface* destination, SDL_Rect* clip)
{
    SDL_Rect offset;
    offset.x = static_cast<Sint16>(x);
    offset.y = static_cast<Sint16>(y);
    SDL_BlitSurface(source, clip, destination, &offset);
}

void drawcircle(int x, int y, int r, Uint32 color)
{
    if (r <= 0 || screen == nullptr)
        return;
    const bool mustLock = SDL_MUSTLOCK(screen);
    if (mustLock && SDL_LockSurface(screen) < 0)
        return;
    auto* pixels = static_cast<Uint32*>(screen->pixels);
    // pitch is in bytes; with 32-bit pixels, dividing by 4 gives the row stride in Uint32 words.
    const int wordsPerRow = screen->pitch / 4;
    for (int i = 0; i < 2 * r; ++i) {
        const int row = y - r + i;
        if (row < 0 || row > SCREEN_HEIGHT - 1)
            continue;
        // The half-width of row i. For r = 8 and i = 2 it is sqrt(64 - 36) = 5, so that row covers
        // 10 pixels.
        const int half = static_cast<int>(std::sqrt(static_cast<double>(r * r - (r - i) * (r - i))));
        int width = 2 * half;
        int left = x - half;
        // Clipped at the left edge by moving the start to 0 and shrinking the width by the
        // overhang.
        if (left < 0) {
            width += left;
            left = 0;
        }
        if (left + width > SCREEN_WIDTH - 1)
            width = SCREEN_WIDTH - left;
        Uint32* span = pixels + row * wordsPerRow + left;
        for (int c = 0; c < width; ++c)
            span[c] = color;
    }
    if (mustLock)
        SDL_UnlockSurface(screen);
}
