#include "replay/recorder/sample.h"

#include "replay/recorder/game_reads.h"
#include "replay/recorder/recorder_addresses.h"

namespace reelwick {
namespace {

std::optional<replay::GroundPosition> readGround(std::uint32_t position)
{
    const auto first = readxy(position + kFirstGroundOffset);
    if (!first)
        return std::nullopt;
    const auto second = readxy(position);
    if (!second)
        return std::nullopt;
    return replay::GroundPosition { *first, *second };
}

} // namespace

std::optional<replay::DemoRecord> takeSample()
{
    const auto clock = readScore(kClockAddress);
    if (!clock || *clock < kFirstRecordedSecond || *clock > kLastRecordedSecond)
        return std::nullopt;

    replay::DemoRecord record;
    record.clock = *clock;
    record.minimised = quited();

    const auto awayGoals = readScore(kAwayGoalsAddress);
    if (!awayGoals)
        return std::nullopt;
    record.awayGoals = *awayGoals;
    const auto homeGoals = readScore(kHomeGoalsAddress);
    if (!homeGoals)
        return std::nullopt;
    record.homeGoals = *homeGoals;

    const auto ballHeight = readxy(kBallHeightAddress);
    if (!ballHeight)
        return std::nullopt;
    record.ballHeight = *ballHeight;
    const auto ball = readGround(kBallPositionAddress);
    if (!ball)
        return std::nullopt;
    record.ball = *ball;

    for (std::size_t player = 0; player < replay::DemoRecord::kPlayers; ++player) {
        const auto position = readGround(PlayerPositionAddress(replay::kRecordPlayerSlots[player]));
        if (!position)
            return std::nullopt;
        record.players[player] = *position;
    }

    const auto homeTeamId = readScore(kHomeTeamIdAddress);
    if (!homeTeamId)
        return std::nullopt;
    record.homeTeamId = *homeTeamId;
    const auto awayTeamId = readScore(kAwayTeamIdAddress);
    if (!awayTeamId)
        return std::nullopt;
    record.awayTeamId = *awayTeamId;
    return record;
}

} // namespace reelwick
