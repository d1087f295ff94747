// Calls a setup library as the handheld's setup engine does, against the
// device root:
//   oxsetupengine [--device-root=DIR] [--library-dir=DIR] install|uninstall
//                 [--library=setupox2] [--folder=\Darudir]
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/desktop/drivers.h"

int main(int argc, char** argv) {
  plat::DesktopInitFromArgs(&argc, argv);
  std::string library = "setupox2", action;
  std::u16string folder = u"\\Darudir";
  for (int i = 1; i < argc; ++i) {
    // Options may stand before or after the action. A second bare word turns the action into "?",
    // which fails the test below and leads to the usage text.
    if (std::strncmp(argv[i], "--library=", 10) == 0) library = argv[i] + 10;
    else if (std::strncmp(argv[i], "--folder=", 9) == 0) folder = plat::Utf8ToUtf16(argv[i] + 9);
    else if (action.empty()) action = argv[i];
    else action = "?";
  }
  if (action != "install" && action != "uninstall") {
    std::fprintf(stderr,
                 "usage: oxsetupengine [--device-root=DIR] [--library-dir=DIR] install|uninstall "
                 "[--library=NAME] [--folder=DEVICE_PATH]\n");
    return 2;
  }
  plat::drivers::SetupRun run = action == "install" ? plat::drivers::RunInstall(library.c_str(), folder.c_str())
                                                    : plat::drivers::RunUninstall(library.c_str(), folder.c_str());
  if (!run.loaded) {
    std::fprintf(stderr, "oxsetupengine: %s: %s\n", library.c_str(), run.error.c_str());
    return 1;
  }
  // The line is finished in two parts: a cancelled run ends here with its line break, while any
  // other gets its exit code added by the next print.
  std::printf("%s: init %d%s", action.c_str(), run.initCode, run.cancelled ? ", cancelled\n" : "");
  if (!run.cancelled) std::printf(", exit %d\n", run.exitCode);
  // Cancelling has its own exit code, 3, apart from 1 for a library that did not load and 2 for
  // bad usage. A nonzero run.exitCode still ends in 0.
  return run.cancelled ? 3 : 0;
}
