#pragma once

#include <array>
#include <cstdint>

namespace lagmonitor {

// Blowfish's starting P-array and S-boxes before any key is mixed in.
extern const std::array<std::uint32_t, 18> kBlowfishInitP;
extern const std::array<std::array<std::uint32_t, 256>, 4> kBlowfishInitS;

} // namespace lagmonitor
