// Settings of the game server: a "key = value" file and --key=value flags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One tour that the server's tour manager runs.
struct TourSetting {
  std::string name;          // channel and tour name, ASCII
  uint32_t courseSerial = 0;  // "SERN" of the tour's course
  uint32_t prize = 0;
  uint16_t par = 72;
  uint8_t roundings = 1;
  uint8_t holes = 18;
  uint8_t players = 2;  // entrants per tour game, 1 to 4
};

enum class HashCost { kMin, kInteractive, kModerate };

struct ServerSettings {
  std::string listenAddress = "127.0.0.1";  // IPv4, dotted
  uint16_t registrationPort = 4000;  // 0: any free port (tests)
  uint16_t connectionPort = 4001;
  std::string database = "ostrilan2-users.db";
  HashCost hashCost = HashCost::kInteractive;
  int workers = 2;                  // password hashing and database threads
  int maxClients = 4096;
  int idleSeconds = 120;            // connections that never log in, one-shot connections
  std::string logFile;  // empty: standard error
  std::string tourManager = "TourManager";
  std::vector<TourSetting> tours;
};

// Applies one "key = value" setting; false with a message for an unknown key
// or a bad value.
bool SettingsApply(ServerSettings* settings, const std::string& key, const std::string& value, std::string* error);
// Reads a settings file: blank lines and lines starting with # are skipped.
bool SettingsLoadFile(ServerSettings* settings, const std::string& path, std::string* error);
// Flags: --config=FILE first (wherever it stands), then every --key=value.
bool SettingsFromArgs(ServerSettings* settings, int argc, char** argv, std::string* error);
// "name|serial|prize|par|roundings|holes|players".
bool TourFromText(const std::string& text, TourSetting* out);
