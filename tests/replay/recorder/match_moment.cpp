/*
 * Builds one match moment from a clock and a number n. Expected gives the record the recorder
 * should write. GameMemory lays out the same values as address/value pairs for the game, with the
 * clock last and decoy values at slot 9's stride address. RoundedAsRead turns an expected record
 * into what a reader returns. A test applies GameMemory to the game and compares the demo's
 * records with RoundedAsRead(Expected()).
 */
#include "tests/replay/recorder/match_moment.h"

#include <array>
#include <cmath>

namespace recordertest {
namespace {

// Addresses of each record player's first and second ground value, in
// record order, written out rather than computed.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 22> kPlayerAddresses { {
    { 0x009F5388, 0x009F5380 },
    { 0x009F6558, 0x009F6550 },
    { 0x009F7728, 0x009F7720 },
    { 0x009F88F8, 0x009F88F0 },
    { 0x009F9AC8, 0x009F9AC0 },
    { 0x009FAC98, 0x009FAC90 },
    { 0x009FBE68, 0x009FBE60 },
    { 0x009FD038, 0x009FD030 },
    { 0x009FE208, 0x009FE200 },
    { 0x009FF3D8, 0x009FF3D0 },
    { 0x00A005A8, 0x00A005A0 },
    { 0x009E8F98, 0x009E8F90 },
    { 0x009EB338, 0x009EB330 },
    { 0x009EC508, 0x009EC500 },
    { 0x009EA168, 0x009EA160 },
    { 0x009ED6D8, 0x009ED6D0 },
    { 0x009EFA78, 0x009EFA70 },
    { 0x009EE8A8, 0x009EE8A0 },
    { 0x009F0C48, 0x009F0C40 },
    { 0x009F3028, 0x009F3020 },
    { 0x009F1E18, 0x009F1E10 },
    { 0x009F41B8, 0x009F41B0 },
} };

// Where slot 9 would lie by the stride; the game does not keep it there.
constexpr std::uint32_t kSlot9ByStride = 0x009F2FE0;

} // namespace

// Float values end in .25 or .75, so RoundedAsRead changes each one and a record compared without
// rounding fails.
replay::DemoRecord MatchMoment::Expected() const
{
    replay::DemoRecord record;
    record.clock = clock;
    // Away goals range over 1 to 4 and home goals over 2 to 4, so the two differ for n = 0.
    record.awayGoals = 1 + n % 4;
    record.homeGoals = 2 + n % 3;
    record.homeTeamId = 1000 + n;
    record.awayTeamId = 2000 + n;
    record.ballHeight = 12.25f + static_cast<float>(n);
    record.ball = { -523.75f - static_cast<float>(n), 3210.25f + static_cast<float>(n) };
    for (std::size_t i = 0; i < record.players.size(); ++i) {
        // For i = 2 and n = 1, the base is 301, giving 301.25 and -301.25.
        const float base = static_cast<float>(100 * (i + 1) + static_cast<std::size_t>(n));
        record.players[i] = { base + 0.25f, -base - 0.25f };
    }
    return record;
}

// Each entry takes its variant alternative from the type of the record field it comes from, so
// integers and floats are put into memory in their own forms.
GameValues MatchMoment::GameMemory() const
{
    const replay::DemoRecord record = Expected();
    GameValues values {
        { 0x00A80DF4, record.awayGoals },
        { 0x00A7B2B8, record.homeGoals },
        { 0x00A7B234, record.homeTeamId },
        { 0x00A7B420, record.awayTeamId },
        { 0x00A85E2C, record.ballHeight },
        { 0x00A08D38, record.ball.first },
        { 0x00A08D30, record.ball.second },
        { kSlot9ByStride, -7777.0f },
        { kSlot9ByStride + 8, -7777.0f },
    };
    // Both of a player's values go to that player's two addresses, in record order.
    for (std::size_t i = 0; i < kPlayerAddresses.size(); ++i) {
        values.emplace_back(kPlayerAddresses[i].first, record.players[i].first);
        values.emplace_back(kPlayerAddresses[i].second, record.players[i].second);
    }
    // The clock last: a recorder that sees it running sees the rest already.
    values.emplace_back(0x00A8FFEC, clock);
    return values;
}

// Only the floats are rounded; the clock, goals, team ids and flag are copied as they are.
replay::DemoRecord RoundedAsRead(const replay::DemoRecord& record)
{
    replay::DemoRecord rounded = record;
    // nearbyint uses the current rounding mode, to nearest with ties to even by default, so
    // -523.75 gives -524 and 301.25 gives 301.
    auto round = [](float& value) { value = std::nearbyint(value); };
    round(rounded.ballHeight);
    round(rounded.ball.first);
    round(rounded.ball.second);
    for (replay::GroundPosition& player : rounded.players) {
        round(player.first);
        round(player.second);
    }
    return rounded;
}

} // namespace recordertest
