/*
 * Entry point: makes writes past the size limit fail, then runs the viewer.
 */
#include "replay/viewer/playa.h"

#include "platform/file_size_limit.h"

int main(int argc, char* argv[])
{
    platform::LetWritesPastTheSizeLimitFail();
    return SDL_main(argc, argv);
}
