/*
 * Runs the replay. start_replay renders the first labels, resets the replay state, opens the demo
 * and reads its header. Each play_frame refreshes the file, reads one record, applies the seek and
 * speed keys, rebuilds the labels, plays the goal sound, and draws either the pitch or the end
 * screen, plus the status lamp; then it waits and flips. The globals here carry the file position,
 * the previous goals and the speed step from frame to frame, and keep what the last frame showed.
 * SDL_main runs init, loading, start and frames until a quit event.
 */
#include "replay/viewer/playa.h"

#include <array>
#include <cstring>
#include <iostream>
#include <system_error>

#include "platform/clock.h"
#include "platform/executable_path.h"
#include "platform/key_state.h"
#include "platform/profile.h"
#include "replay/session_id.h"

std::FILE* demo = nullptr;
// The byte offset of the next record to read, kept so refresh_demo can reopen the file at the same
// place.
long position = 0;
replay::DemoStart demoStart;
char heimn[kNameMax + 1] = {};
char gastn[kNameMax + 1] = {};
std::string sesi;
std::string sessionLabel;

// A 1-based index into kSpeedSteps; 3 is normal speed with a 200 ms delay.
int speedStep = 3;
int prevHomeGoals = 0;
int prevAwayGoals = 0;
bool quit = false;

replay::DemoRecord frameRecord;
bool frameShowedEnd = false;
char hostLabel[kLabelMax + 1] = {};
char clientLabel[kLabelMax + 1] = {};
char clockLabel[32] = {};
char scoreLabel[32] = {};
char heightLabel[32] = {};

namespace {

void sleep_ms(Uint32 milliseconds)
{
    platform::SleepMs(milliseconds);
}

} // namespace

// A function pointer, so the per-frame waits can be swapped out without real sleeping.
void (*wait_ms)(Uint32 milliseconds) = sleep_ms;
int goalSoundsPlayed = 0;

namespace {

struct SpeedStep {
    const char* label;
    Uint32 delay;
};

// Indexed by speedStep - 1. Each delay is waited once per frame on top of kFlipWait, so normal
// speed takes about 300 ms per record plus the drawing time.
constexpr std::array<SpeedStep, 7> kSpeedSteps { {
    { "Speed: 1/3", 600 },
    { "Speed: 1/2", 400 },
    { "Speed: 1", 200 },
    { "Speed: 2x", 100 },
    { "Speed: 3x", 66 },
    { "Speed: 4x", 50 },
    { "Speed: 5x", 40 },
} };
constexpr int kFirstStep = 1;
constexpr int kLastStep = 7;
constexpr Uint32 kFlipWait = 100;

// The seek keys in the order they are tested, with the records each one
// moves.
struct SeekKey {
    int key;
    long records;
};
// Every pressed key moves the demo in the same frame, in this order. Holding F10 and F7 together
// moves 35 records forward, then 35 back.
constexpr std::array<SeekKey, 6> kSeekKeys { {
    { platform::VkF10, 35 },
    { platform::VkF11, 175 },
    { platform::VkF12, 1750 },
    { platform::VkF9, 10 },
    { platform::VkF8, -10 },
    { platform::VkF7, -35 },
} };

// The colours are 0xRRGGBB, and drawcircle stores them as raw pixel values.
constexpr Uint32 kHomeFirstColor = 0x921111;
constexpr Uint32 kHomeColor = 0xE41111;
constexpr Uint32 kAwayFirstColor = 0x18215D;
constexpr Uint32 kAwayColor = 0x004DFC;
constexpr Uint32 kBlack = 0x000000;
constexpr Uint32 kLampRed = 0xE22020;
constexpr Uint32 kLampGreen = 0x079D07;

bool pressed(int key)
{
    // Any nonzero state counts as pressed, so a key held down across frames acts again in each
    // frame.
    return platform::GetAsyncKeyState(key) != 0;
}

// Renders `text` into `label`, freeing the label's previous surface.
void render(SDL_Surface*& label, TTF_Font* withFont, const char* text, SDL_Color color)
{
    // The new surface is made before the old one is freed. A failed render leaves the label null
    // instead of keeping the old text.
    SDL_Surface* fresh = TTF_RenderText_Solid(withFont, text, color);
    SDL_FreeSurface(label);
    label = fresh;
}

void copy_name(char (&target)[kNameMax + 1], const std::string& name)
{
    // snprintf cuts a longer name to kNameMax characters and always ends it with a terminator.
    std::snprintf(target, sizeof target, "%s", name.c_str());
}

// A "teams.ini" that is there but cannot be read gives "unknown Team", and
// why it could not be read is said once.
std::string team_name(int teamId)
{
    constexpr std::size_t kTeamNameBuffer = 500;
    // Static, so a read error is reported once per run rather than once per frame.
    static bool told = false;
    std::error_code error;
    std::string name = platform::GetPrivateProfileString("teams", std::to_string(teamId), "unknown Team",
        kTeamNameBuffer, platform::ExecutableFolder() / "teams.ini", error);
    if (error && !told) {
        told = true;
        std::cerr << "ReelwickPlayer: teams.ini could not be read (" << error.message() << ")\n";
    }
    return name;
}

// Reads the record at the kept position. A record that the file ends inside
// (or before) is not shown: the position stays at its start so that it is
// read whole once the file has grown, and the frame shows the end screen.
replay::DemoRecord read_record()
{
    if (demo == nullptr)
        return {};
    const replay::RecordRead read = replay::ReadDemoRecord(demo, demoStart.form);
    if (read.status != replay::RecordStatus::Complete) {
        // Seeking back to read.start undoes whatever part of the record was consumed.
        std::fseek(demo, read.start, SEEK_SET);
        position = read.start;
        return {};
    }
    position = std::ftell(demo);
    return read.record;
}

void seek_keys()
{
    for (const auto& seek : kSeekKeys) {
        if (!pressed(seek.key) || demo == nullptr)
            continue;
        // SeekRecords moves by whole records in the demo's form, and position is taken from
        // wherever it leaves the file.
        replay::SeekRecords(demo, demoStart, seek.records);
        position = std::ftell(demo);
    }
}

void play_goal_sound()
{
    // Loaded on the first goal and then kept. When the file is missing, loading is tried again at
    // each goal and nothing plays.
    if (scratch == nullptr)
        scratch = Mix_LoadWAV("jubel.wav");
    if (scratch == nullptr)
        return;
    // -1 picks any free channel; goalSoundsPlayed counts only the sounds that actually started.
    if (Mix_PlayChannel(-1, scratch, 0) != -1)
        ++goalSoundsPlayed;
}

int ground(float value)
{
    // Game units to screen pixels: the value is truncated toward zero, then divided by 10. So
    // 123.9 becomes 12, and -15.0 becomes -1.
    return static_cast<int>(value) / 10;
}

void draw_players(const replay::DemoRecord& record)
{
    // Index 0 gets kHomeFirstColor, 1 to 10 kHomeColor, 11 kAwayFirstColor, and every later index
    // kAwayColor.
    for (std::size_t p = 0; p < record.players.size(); ++p) {
        const int a = ground(record.players[p].first);
        const int b = ground(record.players[p].second);
        Uint32 color = kAwayColor;
        if (p == 0)
            color = kHomeFirstColor;
        else if (p < 11)
            color = kHomeColor;
        else if (p == 11)
            color = kAwayFirstColor;
        // The first ground value is mirrored about x = 394 and the second shifted down by 212. A
        // black disc of radius 8 under the coloured radius 7 leaves a one-pixel outline.
        drawcircle(394 - a, b + 212, 8, kBlack);
        drawcircle(394 - a, b + 212, 7, color);
    }
}

} // namespace

bool start_replay()
{
    render(ende, font, "Das Spiel ist vorbei", blacktext);
    render(message, font, "Host", textColor);
    render(zeit, fontbig, "00:00 Min", blacktext);
    render(gast, font, "Client", redtext);
    render(score, font, "0 : 0 ", blacktext);
    // Only the host label's rendering decides whether the start goes on.
    if (message == nullptr)
        return false;

    speedStep = 3;
    prevHomeGoals = 0;
    prevAwayGoals = 0;
    quit = false;

    demo = open_demo();
    if (demo == nullptr) {
        std::cerr << "Match.f07d could not be opened.\n";
        return false;
    }
    demoStart = replay::ReadDemoStart(demo);
    // The offset right after the header, where the first record starts.
    position = std::ftell(demo);
    copy_name(heimn, demoStart.hostName);
    copy_name(gastn, demoStart.clientName);
    sesi = demoStart.sessionText;
    // An id whose products do not match is still shown, marked as invalid.
    sessionLabel = (demoStart.session.IsValid() ? "Session-ID: " : "INVALID Session-ID: ") + replay::SessionHex(sesi);
    return true;
}

FrameResult play_frame()
{
    // 1. Refresh from the temp file, keeping the place.
    refresh_demo();

    // 2 and 3. One record, its numbers.
    const replay::DemoRecord record = read_record();
    frameRecord = record;
    // For example, a height of 100.0 gives 190 cm; the cast truncates any fraction.
    const int heightCm = static_cast<int>(record.ballHeight * 1.9);
    const int minutes = record.clock / 60;
    // For example, a clock of 754 gives 12 minutes and 34 seconds.
    const int seconds = record.clock - 60 * minutes;

    // 4. Seek keys, from the position after the record just read.
    seek_keys();

    // 5 and 6. Team names and label texts.
    const std::string homeTeam = team_name(record.homeTeamId);
    const std::string awayTeam = team_name(record.awayTeamId);
    std::snprintf(clockLabel, sizeof clockLabel, "%.2d:%.2d Min", minutes, seconds);
    std::snprintf(scoreLabel, sizeof scoreLabel, "%d : %d ", record.homeGoals, record.awayGoals);
    std::snprintf(hostLabel, sizeof hostLabel, "%s(%s) ", heimn, homeTeam.c_str());
    std::snprintf(clientLabel, sizeof clientLabel, "%s(%s) ", gastn, awayTeam.c_str());
    std::snprintf(heightLabel, sizeof heightLabel, " %d cm", heightCm);
    // The label positions assume about 8 pixels per character. The client label starts 35 px after
    // the host text and the score 20 px after the client text, so a 10-character host label puts
    // the client at x = 115.
    const int xg = 8 * static_cast<int>(std::strlen(hostLabel)) + 35;
    const int xs = 8 * static_cast<int>(std::strlen(clientLabel)) + xg + 20;

    // 7. Labels.
    render(message, font, hostLabel, textColor);
    render(zeit, fontbig, clockLabel, blacktext);
    render(gast, font, clientLabel, redtext);
    render(score, font, scoreLabel, blacktext);
    render(session, font, sessionLabel.c_str(), blacktext);
    render(bhoehe, font, heightLabel, blacktext);

    // 8. The goal sound when either side's goals rose.
    if (record.awayGoals > prevAwayGoals || record.homeGoals > prevHomeGoals)
        play_goal_sound();

    // 9. The pitch with everything on it, or the end screen.
    const bool allZero
        = record.homeGoals == 0 && record.awayGoals == 0 && record.homeTeamId == 0 && record.awayTeamId == 0;
    // Zero goals together with zero team ids are taken as no record and give the end screen. A
    // real record at 0:0 with both ids 0 would look the same.
    frameShowedEnd = allZero;
    if (allZero) {
        apply_surface(0, 0, background, screen);
        apply_surface(10, 500, ende, screen);
    } else {
        apply_surface(0, 0, background, screen);
        apply_surface(10, 450, zeit, screen);
        apply_surface(10, 500, message, screen);
        apply_surface(xg, 500, gast, screen);
        apply_surface(xs, 500, score, screen);
        apply_surface(680, 520, bhoehe, screen);
        draw_players(record);
        // The ball picture is placed 8 px left of and 4 px above the point where player discs are
        // centred (386 against 394, 208 against 212).
        apply_surface(386 - ground(record.ball.first), ground(record.ball.second) + 208, ball, screen);
        apply_surface(10, 560, session, screen);
    }

    // 10. The lamp: red for a minimised game or the end screen.
    const bool red = record.minimised == 1 || (record.minimised == 0 && allZero);
    drawcircle(780, 580, 10, kBlack);
    // A minimised value other than 0 or 1 gives green, even on the end screen.
    drawcircle(780, 580, 9, red ? kLampRed : kLampGreen);

    // 11.
    prevHomeGoals = record.homeGoals;
    // Stored after the comparison, so each rise plays the sound once. After a backward seek the
    // counts drop, and the next rise sounds again.
    prevAwayGoals = record.awayGoals;

    // 12. Speed: F6 first, then F5.
    if (pressed(platform::VkF6) && speedStep < kLastStep)
        ++speedStep;
    if (pressed(platform::VkF5) && speedStep > kFirstStep)
        --speedStep;
    // The checks above keep speedStep within 1 to 7, so the index runs from 0 to 6. Pressing both
    // keys in one frame leaves the step unchanged, except at 7, where only F5 acts.
    const SpeedStep& step = kSpeedSteps[static_cast<std::size_t>(speedStep - 1)];
    render(tmpo, font, step.label, blacktext);
    // The speed delay is waited before the speed label is blitted and the screen flipped.
    wait_ms(step.delay);
    apply_surface(680, 480, tmpo, screen);

    // 13. Show.
    SDL_UpdateRect(screen, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    wait_ms(kFlipWait);
    // A failed flip ends the frame at once, and SDL_main returns 1 from there.
    if (SDL_Flip(screen) == -1)
        return FrameResult::FlipFailed;

    // 14. Events.
    while (SDL_PollEvent(&event)) {
        // Events are drained once per frame, so a close takes effect after the current frame has
        // been shown.
        if (event.type == SDL_QUIT)
            quit = true;
    }
    return FrameResult::Shown;
}

int SDL_main(int, char*[])
{
    if (!init() || !load_files())
        return 1;
    // A failed start frees what init and load_files made before returning.
    if (!start_replay()) {
        clean_up();
        return 1;
    }
    while (!quit) {
        if (play_frame() == FrameResult::FlipFailed)
            return 1;
    }
    clean_up();
    return 0;
}
