#pragma once

// The replay viewer: plain procedural code over globals, as the viewer has
// always been written. Start-up, assets and drawing live in playa_assets.cpp
// and playa_draw.cpp, the refresh from "temp.f07d" in playa_refresh.cpp, the
// start and the frame loop in playa_frame.cpp.

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>

#include "replay/demo_reader.h"
#include "replay/demo_record.h"

inline constexpr int SCREEN_WIDTH = 800;
inline constexpr int SCREEN_HEIGHT = 600;
inline constexpr int SCREEN_BPP = 32;

// Surfaces, fonts and colours, owned by the viewer for its whole run.
extern SDL_Surface* screen;
extern SDL_Surface* background;
extern SDL_Surface* ball;
extern TTF_Font* font;
extern TTF_Font* fontbig;
extern SDL_Color textColor;
extern SDL_Color redtext;
extern SDL_Color blacktext;

// Label surfaces made anew every frame (`ende` once at the start) and the goal
// sound, loaded when the first goal needs it.
extern SDL_Surface* message;
extern SDL_Surface* zeit;
extern SDL_Surface* gast;
extern SDL_Surface* score;
extern SDL_Surface* ende;
extern SDL_Surface* session;
extern SDL_Surface* tmpo;
extern SDL_Surface* bhoehe;
extern Mix_Chunk* scratch;
extern SDL_Event event;

// Opens SDL (every subsystem), the 800 x 600 window, the text engine and the
// audio device, and sets the window title; false at the first step that fails.
bool init();

// SDL with every subsystem; the audio part may fail alone, for open_audio().
bool init_sdl();

// The mixer at 22050 Hz, 16-bit stereo, chunks of 4096 samples. When no sound
// device opens, SDL's silent dummy driver instead, said once on standard
// error; false only when even that fails.
bool open_audio();

// Loads the pitch, the ball and the font at both sizes from the current
// folder; false when the pitch or the font is missing.
bool load_files();

// A picture converted to the screen's format with cyan as its transparent
// colour; null when it cannot be loaded.
SDL_Surface* load_image(const std::string& filename);

// Blits `clip` of `source` (all of it when null) onto `destination` with its
// top-left corner at (x, y), clipped to the destination.
void apply_surface(int x, int y, SDL_Surface* source, SDL_Surface* destination, SDL_Rect* clip = nullptr);

// A filled disc of radius r about (x, y), written straight into the screen's
// pixels in the 0xRRGGBB colour given.
void drawcircle(int x, int y, int r, Uint32 color);

// Frees what the viewer holds and shuts SDL down.
void clean_up();

// The viewer: replays "Match.f07d" of the current folder until the window is
// closed. 0 after a quit, 1 when the start or a flip fails.
int SDL_main(int argc, char* argv[]);

// --- the frame loop, step by step (used by SDL_main; tests drive it) ---

// Names are kept to this many characters; labels to kLabelMax.
inline constexpr std::size_t kNameMax = 19;
inline constexpr std::size_t kLabelMax = 79;

// The demo being shown and what its start said.
extern std::FILE* demo;
extern long position;
extern replay::DemoStart demoStart;
extern char heimn[kNameMax + 1];
extern char gastn[kNameMax + 1];
extern std::string sesi;
extern std::string sessionLabel;

// The replay state kept from frame to frame.
extern int speedStep;
extern int prevHomeGoals;
extern int prevAwayGoals;
extern bool quit;

// What the last frame showed.
extern replay::DemoRecord frameRecord;
extern bool frameShowedEnd;
extern char hostLabel[kLabelMax + 1];
extern char clientLabel[kLabelMax + 1];
extern char clockLabel[32];
extern char scoreLabel[32];
extern char heightLabel[32];

// Seams: the wait of every frame (SleepMs by default), and a count of the goal
// sounds started.
extern void (*wait_ms)(Uint32 milliseconds);
extern int goalSoundsPlayed;

// The start after init and load_files: the end screen and first labels, the
// speed and goals reset, "Match.f07d" opened and its header read. False when
// a label cannot be rendered or the demo cannot be opened.
bool start_replay();

// "Match.f07d" of the current folder opened for reading (and writing where
// allowed); null when it cannot be opened.
std::FILE* open_demo();

// Copies "temp.f07d" over "Match.f07d" when the temp file has the archive
// attribute alone, then opens "Match.f07d" again at the kept position.
void refresh_demo();

enum class FrameResult { Shown, FlipFailed };

// One frame: refresh, read a record, keys, labels, sound, drawing, speed,
// the waits and the flip, then the pending events.
FrameResult play_frame();
