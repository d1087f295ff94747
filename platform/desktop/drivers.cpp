// The setup engine and installer drivers.
#include "platform/desktop/drivers.h"

namespace {

// A library loaded for one run; freed at the end.
class Loaded {
 public:
  explicit Loaded(const char* name) : module_(LoadLibraryA(name)) {}
  ~Loaded() {
    if (module_) FreeLibrary(module_);
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  explicit operator bool() const { return module_ != nullptr; }
  template <class F>
  F Get(const char* name) const {
    return reinterpret_cast<F>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

}  // namespace

namespace plat::drivers {

SetupRun RunInstall(const char* library, LPCWSTR installDir) {
  SetupRun run;
  Loaded lib(library);
  auto init = lib ? lib.Get<INSTALL_INIT_PROC>("Install_Init") : nullptr;
  auto exit = lib ? lib.Get<INSTALL_EXIT_PROC>("Install_Exit") : nullptr;
  if (!init || !exit) {
    run.error = lib ? "Install_Init or Install_Exit missing" : "library not found";
    return run;
  }
  run.loaded = true;
  run.initCode = init(nullptr, TRUE, FALSE, installDir);
  if (run.initCode != codeINSTALL_INIT_CONTINUE) {
    run.cancelled = true;
    return run;
  }
  run.exitCode = exit(nullptr, installDir, 0, 0, 0, 0, 0);
  return run;
}

SetupRun RunUninstall(const char* library, LPCWSTR installDir) {
  SetupRun run;
  Loaded lib(library);
  auto init = lib ? lib.Get<UNINSTALL_INIT_PROC>("Uninstall_Init") : nullptr;
  auto exit = lib ? lib.Get<UNINSTALL_EXIT_PROC>("Uninstall_Exit") : nullptr;
  if (!init || !exit) {
    run.error = lib ? "Uninstall_Init or Uninstall_Exit missing" : "library not found";
    return run;
  }
  run.loaded = true;
  run.initCode = init(nullptr, installDir);
  if (run.initCode != codeUNINSTALL_INIT_CONTINUE) {
    run.cancelled = true;
    return run;
  }
  run.exitCode = exit(nullptr);
  return run;
}

bool CallInstallExport(const char* library, const char* exportName, HWND owner, LPCSTR text, int* result,
                       std::string* error) {
  Loaded lib(library);
  auto proc = lib ? lib.Get<INSTALL_EXPORT_PROC>(exportName) : nullptr;
  if (!proc) {
    if (error) *error = lib ? std::string(exportName) + " missing" : "library not found";
    return false;
  }
  int r = proc(owner, 0, text);
  if (result) *result = r;
  return true;
}

}  // namespace plat::drivers
