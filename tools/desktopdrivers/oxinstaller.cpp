// Calls an install library's exports as the desktop installer does:
//   oxinstaller [--desktop-root=DIR] [--device-root=DIR] [--library-dir=DIR]
//               [--library=ox2inst] exec "COMMAND" | wait | prepare | link
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/desktop/drivers.h"

int main(int argc, char** argv) {
  plat::DesktopInitFromArgs(&argc, argv);
  std::string library = "ox2inst";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    // The last --library wins; other arguments keep their order, so the verb must come first and
    // its text second.
    if (std::strncmp(argv[i], "--library=", 10) == 0) library = argv[i] + 10;
    else args.push_back(argv[i]);
  }
  struct Verb {
    const char* name;
    const char* exportName;
    bool takesText;
  } verbs[] = {{"exec", "ExecExternal", true},
               {"wait", "WaitForConnectDevice", false},
               {"prepare", "PrepareDevice", false},
               {"link", "ShowLink", false}};
  for (const Verb& v : verbs) {
    // The empty test must come before args[0] is read. The count must match exactly: exec with its
    // command makes two arguments, the other verbs one, and anything else falls through to the
    // usage text.
    if (args.empty() || args[0] != v.name || args.size() != (v.takesText ? 2u : 1u)) continue;
    int result = 0;
    std::string error;
    if (!plat::drivers::CallInstallExport(library.c_str(), v.exportName, nullptr,
                                          v.takesText ? args[1].c_str() : "", &result, &error)) {
      std::fprintf(stderr, "oxinstaller: %s: %s\n", library.c_str(), error.c_str());
      return 1;
    }
    // The export's own result is printed but does not change the exit code: a call that could be
    // made ends in 0 whatever it returned.
    std::printf("%s: %d\n", v.exportName, result);
    return 0;
  }
  std::fprintf(stderr, "usage: oxinstaller [--library=NAME] exec \"COMMAND\" | wait | prepare | link\n");
  return 2;
}
