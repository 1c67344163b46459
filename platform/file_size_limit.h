#pragma once

namespace platform {

// A write past the file-size limit (ulimit -f) fails with EFBIG instead of
// ending the program with SIGXFSZ, so the writer's own take-back and error
// paths run as for a full disk. Called first thing in every program that
// writes files; programs the suite starts get the signal's default back.
void LetWritesPastTheSizeLimitFail();

} // namespace platform
