/*
 * Prepares one posix_spawn attribute set in the constructor and frees it in the destructor;
 * copying is deleted so the set is never destroyed twice.
 */
#include "platform/spawn_attributes.h"

#include <csignal>

namespace platform {

CleanSignalsSpawnAttributes::CleanSignalsSpawnAttributes()
{
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    // Without these flags posix_spawn ignores the mask and the default set stored above.
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

CleanSignalsSpawnAttributes::~CleanSignalsSpawnAttributes()
{
    posix_spawnattr_destroy(&attributes_);
}

} // namespace platform
