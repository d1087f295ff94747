// A small demo course scene: terrain, buildings and a flag, with its texture pack.
#pragma once

#include <string>

// Writes dir/demo.objb and dir/tex8s.pkb; false with a message on failure.
bool WriteDemoScene(const std::string& dir, std::string* error);
