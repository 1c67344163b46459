/*
 * Turns a DemoRecord into its fixed-width text: five integers, 47 floats (ball height, the ball
 * pair and 22 player pairs), then the one-digit flag. Each value is clamped first so its field
 * keeps exactly its width.
 */
#include "replay/demo_record.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace replay {
namespace {

constexpr std::int32_t kIntMax = 99999;
constexpr float kFloatMin = -9999.0f;
constexpr float kFloatMax = 99999.0f;

void AppendInt(std::string& out, std::int32_t value)
{
    // Clamped to 0..99999 so "%.5d" always gives five digits: 7 becomes "00007".
    if (value < 0)
        value = 0;
    if (value > kIntMax)
        value = kIntMax;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.5d", value);
    out += buffer;
}

void AppendFloat(std::string& out, float value)
{
    if (std::isnan(value))
        value = 0.0f;
    // The lower bound is -9999 because the minus sign takes one of the five characters; 3.6 rounds
    // to "00004".
    if (value < kFloatMin)
        value = kFloatMin;
    if (value > kFloatMax)
        value = kFloatMax;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%05.0f", static_cast<double>(value));
    out += buffer;
}

} // namespace

std::string DemoRecord::Format() const
{
    std::string out;
    out.reserve(kLength);
    AppendInt(out, clock);
    AppendInt(out, awayGoals);
    AppendInt(out, homeGoals);
    AppendInt(out, homeTeamId);
    AppendInt(out, awayTeamId);
    AppendFloat(out, ballHeight);
    AppendFloat(out, ball.first);
    AppendFloat(out, ball.second);
    for (const GroundPosition& player : players) {
        AppendFloat(out, player.first);
        AppendFloat(out, player.second);
    }
    char flag[4];
    std::snprintf(flag, sizeof flag, "%.1d", minimised != 0 ? 1 : 0);
    out += flag;
    assert(out.size() == kLength);
    return out;
}

} // namespace replay
