#pragma once
// The web page's functions that the program calls: JavaScript in web/library.js
// (an emscripten --js-library), each handing on to the page's own side.

#include <cstdint>

extern "C" {

// The web host's.
// Takes the oldest key event queued: its KeyboardEvent.code and .key as UTF-8,
// info[0..2] = type (1 down, 2 up), physical key id, repeat flag; 0 when none.
int vostek_take_key(char* code, int codeSize, char* key, int keySize, int* info);
// Sleeps `ms` milliseconds, or less when a key arrives; while the page holds the
// game, until the hold ends (an Asyncify import).
void vostek_sleep(double ms);
// The game's clock in milliseconds: it stands still while the page holds the game.
double vostek_game_now();
// 1 while the page holds the game.
int vostek_held();
// 1 once the page is going away.
int vostek_quit_requested();
// Tells the page whether the game reads a typed line.
void vostek_text_entry(int on);
// Puts `count` rectangles (x, y, w, h each) of the width x height RGBA picture on the canvas.
void vostek_draw(const std::uint32_t* rgba, int width, int height, const int* rects, int count);
void vostek_write_console(const char* text, int length);
// parts[0..2] = year, month, day of the local date; returns milliseconds since local midnight.
double vostek_local_time(int* parts);
// Stores the game folder in the browser's storage and waits for it (an Asyncify import).
void vostek_sync_files();
// What the host draws over the canvas (HostOverlay's flags).
void vostek_overlay(int card, int paused, int cue, int ratLeft, int ratRight, int closeHint);
// A cue of the game's (GameCue, its kind) and the sound effect that answers it, -1 for none.
void vostek_cue(int cue, int kind, int effect);
// The first and last column of the text screen that show anything; -1, -1 for
// none or a graphics screen. Told when it changes.
void vostek_text_columns(int first, int last);
// Tells the page whether the game waits for Enter.
void vostek_waiting_for_enter(int on);

// The web program's.
void vostek_browser_language(char* out, int size);
// The host's texts in the browser's language, one JSON object (HelpTextsJson).
void vostek_set_help_texts(const char* json);
// The ground targets the player has shot so far, as the page keeps the count
// for the first rounds' rat cue, and the count kept anew.
int vostek_ground_targets_shot();
void vostek_keep_ground_targets_shot(int count);
// The recording of the run just played, for the page to send.
void vostek_run_recorded(const std::uint8_t* bytes, int size);
// The run so far, cut right after a round's result was entered.
void vostek_run_cut(const std::uint8_t* bytes, int size);
// The watch player: the run's length (ms of its clock); the moment the viewer
// seeks (ms since the run's first clock answer; -1 when none, each seek given
// once); the moment on view; a key of the player's pressed or let go (physical
// key 0: every key let go, the run starts again).
void vostek_watch_span(double ms);
double vostek_watch_seek();
void vostek_watch_showing(double ms);
void vostek_watch_key(int down, const char* label, int physical);
// How a watched run ended: `refusal` empty when it replayed to its end.
void vostek_watch_ended(const char* refusal, int stopped);
void vostek_ended(int code);
}
