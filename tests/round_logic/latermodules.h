// Recording definitions of the modules that later work builds (swing gauge, status strip,
// menu bar, scoreboard, end of game, statistics, score files, tutorial, network), linked
// into the round's tests only. They record their calls and hold nothing the round reads back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace latermodules {

// One line per call: the function's name and its arguments.
std::vector<std::string>& Calls();
void Clear();
// Calls whose line starts with prefix.
int Count(const std::string& prefix);
// Records "name a b"; the 8-bit form of a UTF-16 text.
void Record(const char* name, long a = 0, long b = 0);
std::string Narrow(const char16_t* text);
// The body of the last command sent to the tour manager.
std::vector<uint8_t>& LastTourBody();
// What the recording NetStart answers (0 at start: the login fails).
int& NetStartAnswer();
// The end screens as a player meets them: registers the congratulations and ending banks
// from the build's data (copied into the device root), then every congratulations screen
// that comes up is recorded as "CongratulationsShow" and closed with its button; the ending
// closes by itself. Lasts until the next plat::testing::Begin().
void WatchEndScreens();

}  // namespace latermodules
