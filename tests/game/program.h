// Driver programs run from a test: one scenario on a device root, and the score card it wrote
// (gamedrive::CardText).
#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/process.h"

namespace gamedrive {

// Runs program (a driver program's path) on the headless screen with the device root and the
// words of `arguments`; its output goes to ROOT/driver.log. The exit code, -1 when it did not
// exit (a program still running after half an hour is killed; its own bound is far shorter).
inline int RunDriverProgram(const std::string& program, const std::string& root, const std::string& arguments) {
  std::vector<std::string> args = {program, "--backend=headless", "--device-root=" + root};
  std::istringstream words(arguments);
  for (std::string w; words >> w;) args.push_back(w);
  return FinishProgram(SpawnProgram(program, std::move(args), root + "/driver.log"), std::chrono::minutes(30));
}

// A card's lines: name, kind and the 18 stroke counts.
struct CardLine {
  std::string name, kind;
  std::vector<int> strokes;
};
inline std::vector<CardLine> ParseCard(const std::string& text) {
  std::vector<CardLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    CardLine c;
    words >> c.name >> c.kind;
    int s = 0;
    while (words >> s) c.strokes.push_back(s);
    lines.push_back(c);
  }
  return lines;
}
// The strokes of the named player's line; empty without one.
inline std::vector<int> CardStrokesOf(const std::string& text, const std::string& name) {
  for (const CardLine& c : ParseCard(text))
    if (c.name == name) return c.strokes;
  return {};
}

}  // namespace gamedrive
