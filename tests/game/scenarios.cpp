// The game's own scenarios for driver programs (see README.md).
#include <string>

#include "platform/base.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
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

namespace {
constexpr int kFirstSlot = 100;  // the load/save dialog's slot buttons: 100 + slot

bool SlotFileWritten() { return !gamedrive::DeviceFile(u"\\Darudir\\1.gam").empty(); }
}  // namespace

// On the short course, Ann by taps and a computer; during hole 2 the round is saved into the
// first slot (the card then written to "\saved_card.txt") and the game is left by its menu.
GAME_SCENARIO(save_on_hole_2) {
  script.Then(gamedrive::TitleToPlayerSetup(u"short.crs"))
      .Then(gamedrive::SetUpPlayers({{u"Ann", false, 0}, {u"Cpu1", true, 1}}))
      .Then(gamedrive::PlayHumanTurnsUntil("Ann's turn on hole 2", [] { return gamedrive::CurrentHole() == 2 && gamedrive::CurrentPlayer() == 0 && gamedrive::LocalTurn(); }, 60 * 60 * 1000))
      .Do("save", [] {
        gamedrive::WriteDeviceFile(u"\\saved_card.txt", gamedrive::CardText());
        gamedrive::MenuCommand(IDM_SAVE_GAME);
      })
      .Until("the first slot", [] { return gamedrive::TapDialogItem(kFirstSlot); }, 10000)
      .WaitFor("the saved game", [] { return SlotFileWritten() && gamedrive::LocalTurn(); })
      .Do("exit by the menu", [] {
        gamedrive::AnswerBoxes({IDYES});
        gamedrive::MenuCommand(IDM_EXIT_GAME);
      })
      .WaitForEnd("the program", 10000);
}

// A fresh start on the short course, then the first slot loaded from the menu (the card then
// written to "\loaded_card.txt") and the round played to its end ("\card.txt").
GAME_SCENARIO(load_and_finish) {
  args.options->cardFile = u"\\card.txt";
  script.Then(gamedrive::TitleToPlayerSetup(u"short.crs"))
      .Then(gamedrive::SetUpPlayers({{u"Ann", false, 0}}))
      .WaitFor("Ann's turn", gamedrive::LocalTurn, 60000)
      .Do("load", [] {
        gamedrive::AnswerBoxes({IDYES});
        gamedrive::MenuCommand(IDM_LOAD_GAME);
      })
      .Until("the first slot", [] { return gamedrive::TapDialogItem(kFirstSlot); }, 10000)
      .WaitFor("the loaded round", [] { return gamedrive::CurrentHole() == 2 && g_scoreCard.players[1].name[0] != 0 && gamedrive::LocalTurn(); }, 60000)
      .Do("card", [] { gamedrive::WriteDeviceFile(u"\\loaded_card.txt", gamedrive::CardText()); })
      .Then(gamedrive::PlayHumanTurnsToEnd(60 * 60 * 1000));
}
