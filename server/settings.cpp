/*
 * Turns configuration text into a ServerSettings, from command-line arguments and from files of
 * key = value lines. Both routes end in SettingsApply, which checks one pair and stores it, so a
 * key obeys the same limits wherever it comes from. Failures return false with a message in error,
 * and pairs applied before the failure stay in the settings.
 */
#include "server/settings.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Accepts a decimal number only if it takes up the whole text and lies within min and max, both
// inclusive; out is untouched on failure.
bool ParseNumber(const std::string& text, long min, long max, long* out) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but never clears it, so a stale value would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno || *end || v < min || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

// Reads seven fields split by '|': "Spring Cup|7|500|72|1|18|4" gives course serial 7, prize 500,
// par 72, 1 rounding, 18 holes and 4 players. out is written only once every field has passed.
bool TourFromText(const std::string& text, TourSetting* out) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, '|')) parts.push_back(Trim(part));
  if (parts.size() != 7 || parts[0].empty() || parts[0].size() > 35) return false;
  for (char c : parts[0])
    if ((unsigned char)c < 0x20 || (unsigned char)c > 0x7e) return false;
  long v[6];
  // Row i bounds field i + 1, as field 0 is the name. The bounds keep the narrowing casts below
  // from losing digits.
  const long limits[6][2] = {{0, 0xffffffffL}, {0, 0xffffffffL}, {1, 65535}, {1, 255}, {1, 18}, {1, 4}};
  for (int i = 0; i < 6; ++i)
    if (!ParseNumber(parts[i + 1], limits[i][0], limits[i][1], &v[i])) return false;
  out->name = parts[0];
  out->courseSerial = (uint32_t)v[0];
  out->prize = (uint32_t)v[1];
  out->par = (uint16_t)v[2];
  out->roundings = (uint8_t)v[3];
  out->holes = (uint8_t)v[4];
  out->players = (uint8_t)v[5];
  return true;
}

bool SettingsApply(ServerSettings* s, const std::string& key, const std::string& value, std::string* error) {
  long n = 0;
  auto bad = [&]() {
    *error = "bad value for " + key + ": " + value;
    return false;
  };
  if (key == "listen") {
    in_addr a;
    // Only a numeric IPv4 address passes, not a host name; the parsed form is dropped and the text
    // kept.
    if (inet_pton(AF_INET, value.c_str(), &a) != 1) return bad();
    s->listenAddress = value;
  } else if (key == "registration_port") {
    if (!ParseNumber(value, 0, 65535, &n)) return bad();
    s->registrationPort = (uint16_t)n;
  } else if (key == "port") {
    if (!ParseNumber(value, 0, 65535, &n)) return bad();
    s->connectionPort = (uint16_t)n;
  } else if (key == "database") {
    if (value.empty()) return bad();
    s->database = value;
  } else if (key == "hash_cost") {
    if (value == "min") s->hashCost = HashCost::kMin;
    else if (value == "interactive") s->hashCost = HashCost::kInteractive;
    else if (value == "moderate") s->hashCost = HashCost::kModerate;
    else return bad();
  } else if (key == "workers") {
    if (!ParseNumber(value, 1, 64, &n)) return bad();
    s->workers = (int)n;
  } else if (key == "max_clients") {
    if (!ParseNumber(value, 1, 1000000, &n)) return bad();
    s->maxClients = (int)n;
  } else if (key == "idle_seconds") {
    if (!ParseNumber(value, 1, 86400, &n)) return bad();
    s->idleSeconds = (int)n;
  } else if (key == "log") {
    s->logFile = value;
  } else if (key == "tour_manager") {
    if (value.empty() || value.size() > 15) return bad();
    s->tourManager = value;
  } else if (key == "tour") {
    TourSetting t;
    if (!TourFromText(value, &t)) return bad();
    // Repeated tours add up, while for other keys the last value wins.
    s->tours.push_back(t);
  } else {
    *error = "unknown setting: " + key;
    return false;
  }
  return true;
}

bool SettingsLoadFile(ServerSettings* settings, const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    // '#' starts a comment only at the start of a line; after a value it belongs to the value.
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      *error = path + ":" + std::to_string(number) + ": expected key = value";
      return false;
    }
    if (!SettingsApply(settings, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), error)) {
      *error = path + ":" + std::to_string(number) + ": " + *error;
      return false;
    }
  }
  return true;
}

bool SettingsFromArgs(ServerSettings* settings, int argc, char** argv, std::string* error) {
  // Config files load first, so other arguments override them wherever they stand on the command
  // line.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--config=", 0) == 0 && !SettingsLoadFile(settings, a.substr(9), error)) return false;
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--config=", 0) == 0) continue;
    size_t eq = a.find('=');
    if (a.rfind("--", 0) != 0 || eq == std::string::npos) {
      *error = "expected --key=value: " + a;
      return false;
    }
    // Dashes become underscores in the key alone: "--max-clients=50" sets max_clients to 50.
    std::string key = a.substr(2, eq - 2);
    for (char& c : key)
      if (c == '-') c = '_';
    if (!SettingsApply(settings, key, a.substr(eq + 1), error)) return false;
  }
  return true;
}
