// The game's own scenarios for driver programs (see README.md).
#include <string>

#include "platform/base.h"
#include "tests/game/driver.h"

using gamedrive::PlayerSpec;

namespace {
int Number(const gamedrive::ScenarioArgs& a, size_t i, int fallback) {
  return i < a.args.size() ? std::stoi(plat::Utf16ToUtf8(a.args[i])) : fallback;
}
}  // namespace

// The title shows; Exit ends the program.
GAME_SCENARIO(title_exit) { script.Then(gamedrive::ExitFromTitle()); }

// Four computers on a course through the start command, the first HOLES holes (0: all), back
// to the round's end, which ends the program; the score card is written to "\card.txt".
//   computers COURSE_FILE [HOLES]
GAME_SCENARIO(computers) {
  const std::u16string course = args.args.empty() ? u"oxdefault.crs" : args.args[0];
  const int holes = Number(args, 1, 0);
  script.Then(gamedrive::StartRoundByCommand(u"\\Darudir\\" + course, {{u"Cpu1", true, 0}, {u"Cpu2", true, 1}, {u"Cpu3", true, 2}, {u"Cpu4", true, 3}}));
  if (holes > 0) script.Then(gamedrive::LimitHoles(holes));
  script.Then(gamedrive::PlayToEnd(4 * 60 * 60 * 1000));
  args.options->cardFile = u"\\card.txt";
}
