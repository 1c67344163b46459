#include "replay/viewer/playa.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kAudioRate = 22050;
constexpr Uint16 kAudioFormat = AUDIO_S16LSB;
constexpr int kAudioChannels = 2;
constexpr int kAudioChunk = 4096;
constexpr const char* kSilentDriver = "dummy";

bool OpenMixer()
{
    return Mix_OpenAudio(kAudioRate, kAudioFormat, kAudioChannels, kAudioChunk) != -1;
}

bool SilentDriverChosen()
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver != nullptr && std::strcmp(driver, kSilentDriver) == 0;
}

} // namespace

bool init_sdl()
{
    if (SDL_Init(SDL_INIT_EVERYTHING) != -1)
        return true;
    // Without a sound device only the audio part fails, and open_audio() makes
    // up for it; anything else that fails ends the start.
    return SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_Init(SDL_INIT_EVERYTHING & ~SDL_INIT_AUDIO) != -1;
}

bool open_audio()
{
    if (OpenMixer())
        return true;
    if (SilentDriverChosen())
        return false;
    const std::string reason = Mix_GetError();
    // Windows always has an audio endpoint; here a machine may have no sound
    // device at all, and the replay matters more than the goal sound.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ::setenv("SDL_AUDIODRIVER", kSilentDriver, 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == -1 || !OpenMixer())
        return false;
    std::fprintf(stderr, "ReelwickPlayer: no sound device (%s); replaying without sound\n", reason.c_str());
    return true;
}
