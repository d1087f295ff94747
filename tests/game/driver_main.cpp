// The entry of a driver program: the scenario named on the command line run through the game.
//   PROGRAM [--device-root=DIR] [--backend=headless|sdl] SCENARIO [ARG...] [--driven]
//           [--wall-ms=N] [--program-ms=N] [--tick-ms=N]
// --driven runs the program on the driven clock (time jumps to the next timer), else on the
// real clock. Exit code: 0 when every step ran and the program ended, 1 when a step or a bound
// failed, 2 when the program ended early, 4 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base.h"
#include "platform/testing.h"
#include "tests/game/driver.h"

namespace {

std::vector<std::u16string> SplitArguments(const char16_t* line) {
  std::vector<std::u16string> out;
  std::u16string cur;
  bool quoted = false, any = false;
  for (const char16_t* p = line; p && *p; ++p) {
    if (*p == u'"') {
      quoted = !quoted;
      any = true;
    } else if (*p == u' ' && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += *p;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

bool NumberOption(const std::u16string& arg, const std::u16string& name, DWORD* value) {
  if (arg.rfind(name, 0) != 0) return false;
  *value = DWORD(std::strtoul(plat::Utf16ToUtf8(arg.substr(name.size())).c_str(), nullptr, 10));
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: SCENARIO [ARG...] [--driven] [--wall-ms=N] [--program-ms=N] [--tick-ms=N]\nscenarios:");
  for (const std::string& n : gamedrive::ScenarioNames()) std::fprintf(stderr, " %s", n.c_str());
  std::fprintf(stderr, "\n");
  return 4;
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  std::vector<std::u16string> words = SplitArguments(commandLine);
  gamedrive::RunOptions options;
  bool driven = false;
  std::vector<std::u16string> rest;
  for (const std::u16string& w : words) {
    if (w == u"--driven") driven = true;
    else if (NumberOption(w, u"--wall-ms=", &options.wallBoundMs) || NumberOption(w, u"--program-ms=", &options.programBoundMs) ||
             NumberOption(w, u"--tick-ms=", &options.tickMs)) {
    } else rest.push_back(w);
  }
  if (rest.empty()) return Usage();
  const std::string name = plat::Utf16ToUtf8(rest[0]);
  gamedrive::ScenarioFn fn = gamedrive::FindScenario(name);
  if (!fn) return Usage();
  plat::testing::BeginOn(driven);
  gamedrive::Script script;
  gamedrive::ScenarioArgs args{std::vector<std::u16string>(rest.begin() + 1, rest.end()), &options};
  fn(script, args);
  const gamedrive::RunResult r = gamedrive::Run(script, options);
  std::printf("scenario %s: %zu of %zu steps, %u ms of program time%s%s\n", name.c_str(), r.stepsRun, script.steps().size(),
              unsigned(r.programMs), r.failure.empty() ? "" : ": ", r.failure.c_str());
  if (r.ok()) return 0;
  return r.failure.rfind("the program ended", 0) == 0 ? 2 : 1;
}
