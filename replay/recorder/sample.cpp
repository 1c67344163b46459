/*
 * Builds one demo record from the game. The match clock is read alone first. Only when it lies
 * between kFirstRecordedSecond and kLastRecordedSecond are the other values read, in one batch
 * whose address order Layout fixes. Addresses() builds that address table once. takeSample then
 * reinterprets each four-byte value as an int32 or a float by its Layout slot and fills the
 * record.
 */
#include "replay/recorder/sample.h"

#include "replay/recorder/game_reads.h"
#include "replay/recorder/recorder_addresses.h"

#include <array>
#include <bit>

namespace reelwick {
namespace {

// The values after the clock, in the order they are read: each is looked up
// on its own, and all are read together.
struct Layout {
    static constexpr std::size_t kAwayGoals = 0;
    static constexpr std::size_t kHomeGoals = 1;
    static constexpr std::size_t kBallHeight = 2;
    static constexpr std::size_t kBall = 3; // two values: first, second
    static constexpr std::size_t kPlayers = 5; // two values each
    // Every player takes two slots, first and second ground value, so the team ids come right
    // after the last pair and kCount is the number of addresses read per sample.
    static constexpr std::size_t kHomeTeamId = kPlayers + 2 * replay::DemoRecord::kPlayers;
    static constexpr std::size_t kAwayTeamId = kHomeTeamId + 1;
    static constexpr std::size_t kCount = kAwayTeamId + 1;
};

std::array<std::uint32_t, Layout::kCount> Addresses()
{
    std::array<std::uint32_t, Layout::kCount> addresses {};
    addresses[Layout::kAwayGoals] = kAwayGoalsAddress;
    addresses[Layout::kHomeGoals] = kHomeGoalsAddress;
    addresses[Layout::kBallHeight] = kBallHeightAddress;
    // For the ball and for each player, the first ground value is read kFirstGroundOffset bytes
    // past the position and the second at the position itself. This is the pair order Ground reads
    // back.
    addresses[Layout::kBall] = kBallPositionAddress + kFirstGroundOffset;
    addresses[Layout::kBall + 1] = kBallPositionAddress;
    for (std::size_t player = 0; player < replay::DemoRecord::kPlayers; ++player) {
        // A record index maps through kRecordPlayerSlots to a game slot, so a slot of 9 gets its
        // separate address from PlayerPositionAddress.
        const std::uint32_t position = PlayerPositionAddress(replay::kRecordPlayerSlots[player]);
        addresses[Layout::kPlayers + 2 * player] = position + kFirstGroundOffset;
        addresses[Layout::kPlayers + 2 * player + 1] = position;
    }
    addresses[Layout::kHomeTeamId] = kHomeTeamIdAddress;
    addresses[Layout::kAwayTeamId] = kAwayTeamIdAddress;
    return addresses;
}

replay::GroundPosition Ground(const std::vector<std::array<std::byte, 4>>& values, std::size_t at)
{
    // Precondition: at + 1 is inside values. Callers pass only the first index of a Layout pair.
    return replay::GroundPosition { std::bit_cast<float>(values[at]), std::bit_cast<float>(values[at + 1]) };
}

} // namespace

std::optional<replay::DemoRecord> takeSample()
{
    const auto clock = readScore(kClockAddress);
    // A failed clock read and a clock outside the range both mean no record, and no other read is
    // tried.
    if (!clock || *clock < kFirstRecordedSecond || *clock > kLastRecordedSecond)
        return std::nullopt;

    replay::DemoRecord record;
    record.clock = *clock;
    // The minimised flag comes from its own window lookup. Values are still read and recorded
    // while the game is minimised.
    record.minimised = quited();

    // Static, so the table is built on the first sample and reused by every later one.
    static const std::array<std::uint32_t, Layout::kCount> addresses = Addresses();
    const auto values = readValues(addresses);
    if (!values)
        return std::nullopt;
    record.awayGoals = std::bit_cast<std::int32_t>((*values)[Layout::kAwayGoals]);
    record.homeGoals = std::bit_cast<std::int32_t>((*values)[Layout::kHomeGoals]);
    record.ballHeight = std::bit_cast<float>((*values)[Layout::kBallHeight]);
    record.ball = Ground(*values, Layout::kBall);
    for (std::size_t player = 0; player < replay::DemoRecord::kPlayers; ++player)
        record.players[player] = Ground(*values, Layout::kPlayers + 2 * player);
    record.homeTeamId = std::bit_cast<std::int32_t>((*values)[Layout::kHomeTeamId]);
    record.awayTeamId = std::bit_cast<std::int32_t>((*values)[Layout::kAwayTeamId]);
    return record;
}

} // namespace reelwick
