// The setup engine and installer drivers.
#include "platform/desktop/drivers.h"

namespace {

// A library loaded for one run; freed at the end.
class Loaded {
 public:
  // A failed load leaves module_ null; callers test the object before they use Get.
  explicit Loaded(const char* name) : module_(LoadLibraryA(name)) {}
  ~Loaded() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would free the same module a second time.
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  explicit operator bool() const { return module_ != nullptr; }
  template <class F>
  F Get(const char* name) const {
    // Nothing checks that F matches the export's real signature, so name and type must be paired
    // correctly by the caller.
    return reinterpret_cast<F>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

}  // namespace

namespace plat::drivers {

namespace {

// Loads the library, finds both entry points, runs the first and, unless it
// cancelled, the second.
template <class InitProc, class ExitProc, class CallInit, class CallExit>
SetupRun RunPair(const char* library, const char* initName, const char* exitName, CallInit callInit,
                 CallExit callExit) {
  SetupRun run;
  // Unloaded on every return, so the result may hold only plain numbers and its own strings, no
  // pointers into the library.
  Loaded lib(library);
  auto init = lib ? lib.Get<InitProc>(initName) : nullptr;
  auto exit = lib ? lib.Get<ExitProc>(exitName) : nullptr;
  // Both entry points are looked up before either runs, so a library without the second is never
  // left half run.
  if (!init || !exit) {
    run.error = lib ? std::string(initName) + " or " + exitName + " missing" : "library not found";
    return run;
  }
  run.loaded = true;
  run.initCode = callInit(init);
  // Both engines' first codes: 0 goes on, anything else cancels.
  if (run.initCode != 0) {
    // exitCode keeps its -1, which shows that the second entry point was not called.
    run.cancelled = true;
    return run;
  }
  run.exitCode = callExit(exit);
  return run;
}

}  // namespace

SetupRun RunInstall(const char* library, LPCWSTR installDir) {
  // The two function types are spelled out because RunPair's parameters do not let the compiler
  // deduce them.
  return RunPair<INSTALL_INIT_PROC, INSTALL_EXIT_PROC>(
      library, "Install_Init", "Install_Exit", [&](INSTALL_INIT_PROC f) { return int(f(nullptr, TRUE, FALSE, installDir)); },
      [&](INSTALL_EXIT_PROC f) { return int(f(nullptr, installDir, 0, 0, 0, 0, 0)); });
}

SetupRun RunUninstall(const char* library, LPCWSTR installDir) {
  return RunPair<UNINSTALL_INIT_PROC, UNINSTALL_EXIT_PROC>(
      library, "Uninstall_Init", "Uninstall_Exit", [&](UNINSTALL_INIT_PROC f) { return int(f(nullptr, installDir)); },
      [&](UNINSTALL_EXIT_PROC f) { return int(f(nullptr)); });
}

bool CallInstallExport(const char* library, const char* exportName, HWND owner, LPCSTR text, int* result,
                       std::string* error) {
  Loaded lib(library);
  auto proc = lib ? lib.Get<INSTALL_EXPORT_PROC>(exportName) : nullptr;
  if (!proc) {
    if (error) *error = lib ? std::string(exportName) + " missing" : "library not found";
    return false;
  }
  // The return value only tells whether the export was called; what it answered goes to *result,
  // which is untouched on failure.
  int r = proc(owner, 0, text);
  if (result) *result = r;
  return true;
}

}  // namespace plat::drivers
