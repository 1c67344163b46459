/*
 * Defines the viewer's shared surfaces, fonts and colours, and the steps that create and release
 * them. init brings up SDL, the window, the text engine and audio in that order. load_files fills
 * in the pictures and fonts, and load_image converts each picture for blitting. clean_up frees
 * every surface, closes the demo and the sound, then shuts the libraries down.
 */
#include "replay/viewer/playa.h"

#include <SDL_image.h>

SDL_Surface* screen = nullptr;
SDL_Surface* background = nullptr;
SDL_Surface* ball = nullptr;
TTF_Font* font = nullptr;
TTF_Font* fontbig = nullptr;
SDL_Color textColor = { 18, 25, 173, 0 };
SDL_Color redtext = { 200, 19, 19, 0 };
SDL_Color blacktext = { 0, 0, 0, 0 };

SDL_Surface* message = nullptr;
SDL_Surface* zeit = nullptr;
SDL_Surface* gast = nullptr;
SDL_Surface* score = nullptr;
SDL_Surface* ende = nullptr;
SDL_Surface* session = nullptr;
SDL_Surface* tmpo = nullptr;
SDL_Surface* bhoehe = nullptr;
Mix_Chunk* scratch = nullptr;
SDL_Event event;

namespace {

// Takes the pointer by reference so the global is nulled, and a later free of the same global
// finds null instead of a freed surface.
void free_surface(SDL_Surface*& surface)
{
    SDL_FreeSurface(surface);
    surface = nullptr;
}

} // namespace

bool init()
{
    if (!init_sdl())
        return false;
    // SDL_SWSURFACE puts the screen in system memory, and drawcircle writes to its pixels
    // directly.
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, SDL_SWSURFACE);
    if (screen == nullptr)
        return false;
    if (TTF_Init() == -1)
        return false;
    if (!open_audio())
        return false;
    SDL_WM_SetCaption("ReelwickPlayer V2 Testversion", nullptr);
    return true;
}

bool load_files()
{
    background = load_image("background.png");
    ball = load_image("ball.png");
    font = TTF_OpenFont("verdana.ttf", 17);
    fontbig = TTF_OpenFont("verdana.ttf", 20);
    // A missing ball picture or big font does not stop the start; only the pitch and the 17-point
    // font are required.
    return background != nullptr && font != nullptr;
}

SDL_Surface* load_image(const std::string& filename)
{
    SDL_Surface* loadedImage = IMG_Load(filename.c_str());
    if (loadedImage == nullptr)
        return nullptr;
    // Converted to the display format so blits need no per-pixel conversion. The loaded original
    // is freed whether or not the conversion worked.
    SDL_Surface* optimizedImage = SDL_DisplayFormat(loadedImage);
    SDL_FreeSurface(loadedImage);
    if (optimizedImage != nullptr) {
        const Uint32 colorkey = SDL_MapRGB(optimizedImage->format, 0, 0xFF, 0xFF);
        SDL_SetColorKey(optimizedImage, SDL_SRCCOLORKEY | SDL_RLEACCEL, colorkey);
    }
    return optimizedImage;
}

void clean_up()
{
    free_surface(background);
    free_surface(message);
    free_surface(zeit);
    free_surface(gast);
    free_surface(score);
    free_surface(ende);
    free_surface(session);
    free_surface(bhoehe);
    // Also what the frames made last, so nothing outlives the run.
    free_surface(ball);
    free_surface(tmpo);
    if (demo != nullptr) {
        std::fclose(demo);
        demo = nullptr;
    }
    if (scratch != nullptr) {
        // All channels are halted before the chunk is freed, so no channel is still playing it.
        Mix_HaltChannel(-1);
        Mix_FreeChunk(scratch);
        scratch = nullptr;
    }
    if (font != nullptr)
        TTF_CloseFont(font);
    if (fontbig != nullptr)
        TTF_CloseFont(fontbig);
    font = fontbig = nullptr;
    Mix_CloseAudio();
    TTF_Quit();
    SDL_Quit();
    screen = nullptr;
}
