// Installing the game onto a device root: the data files into the install folder
// "\Darudir\", the program file "ostrilan2.exe" there, and the registry values an installer
// leaves under HKEY_LOCAL_MACHINE "Software\Apps\Zentrik Ulmex". A second install replaces
// the data files and the program but keeps the player's saved games, score files and
// settings.
#pragma once

#include <string>

namespace gamedata {

struct InstallOptions {
  std::string deviceRoot;  // host folder of the device
  std::string dataDir;     // host folder holding the install folder's data files
  std::string program;     // host path of the built game; "" or missing: a placeholder
  std::string server = "127.0.0.1";
  std::string port = "4001";
  std::string speed;       // "" leaves "Speed" to the game's own calibration
};

// False with a message when a step fails; the files already copied stay.
bool InstallGame(const InstallOptions& options, std::string* error);

// The game's key and install folder as the registry holds them.
extern const char16_t kGameKey[];
extern const char16_t kInstallDir[];  // "\Darudir\"
extern const char16_t kInstlDir[];    // "\Darudir"

}  // namespace gamedata
