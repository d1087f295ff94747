/*
 * Keeps one shared list of text lines, which the recording functions append to and the tests count
 * by prefix. Clear empties that list alone; the last tour body and the answer for NetStart stay as
 * they were.
 */
#include "tests/round_logic/latermodules.h"

#include <cstdio>
#include <string>

namespace latermodules {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
std::vector<uint8_t>& LastTourBody() {
  static std::vector<uint8_t> body;
  return body;
}
void Clear() { Calls().clear(); }
// A short prefix can match more than one function: "NetStart" also counts "NetStartGame 0 0".
int Count(const std::string& prefix) {
  int n = 0;
  for (const std::string& c : Calls())
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

int& NetStartAnswer() {
  static int answer = 0;
  return answer;
}

void Record(const char* name, long a, long b) {
  char line[96];
  std::snprintf(line, sizeof line, "%s %ld %ld", name, a, b);
  Calls().push_back(line);
}

std::string Narrow(const char16_t* text) {
  std::string s;
  // Null gives an empty string, and a character above 255 keeps only its low byte.
  for (int i = 0; text && text[i]; ++i) s += char(text[i]);
  return s;
}

}  // namespace latermodules
