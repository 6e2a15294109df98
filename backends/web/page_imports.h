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
void vostek_overlay(int card, int paused, int cue);
// Tells the page whether the game waits for Enter.
void vostek_waiting_for_enter(int on);

// The web program's.
void vostek_browser_language(char* out, int size);
void vostek_set_help_texts(const char* card, const char* paused, const char* cue);
void vostek_run_recorded(const std::uint8_t* bytes, int size);
void vostek_watch_ended(const char* refusal, int stopped);
void vostek_ended(int code);
}
