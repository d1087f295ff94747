// The game's part in the Course Manager's end-to-end test: a round of the
// network user, and the course select's list written out.
#include <cstdlib>
#include <string>

#include "library/ssound.h"
#include "platform/base.h"
#include "shell/appscreen.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "shell/screens.h"
#include "tests/game/driver.h"

// A course of HOLES short holes of YARDS each ("short.crs") written into the
// device root; USER, the device's network user, then plays a whole round of it
// alone by taps: the course chosen on course select, player setup offering the
// network user's name, every shot through the gauge, flights and popups tapped
// short as a player in a hurry taps them. The game records the round's best
// score itself at the round's end, which ends the program. Sound stays muted
// (a sound still open at exit is released after the platform's own records
// of it).
//   network_round USER HOLES YARDS
GAME_SCENARIO(network_round) {
  const std::u16string user = args.args.size() > 0 ? args.args[0] : u"golfer";
  const int holes = args.args.size() > 1 ? std::atoi(plat::Utf16ToUtf8(args.args[1]).c_str()) : 18;
  const float yards = args.args.size() > 2 ? float(std::atof(plat::Utf16ToUtf8(args.args[2]).c_str())) : 60.0f;
  std::string error;
  if (holes < 1 || holes > 18 || !(yards > 0.0f) || !gamedrive::InstallShortCourse(plat::DeviceRoot(), holes, yards, &error)) {
    script.Do("the short course", [error] { gamedrive::Fail("no short course: " + error); });
    return;
  }
  gamedrive::Hurry(true);
  script.WaitFor("the title", gamedrive::OnTitle).Do("the network user", [user] {
    SoundSetMute(1);
    SoundStopIfPlaying();
    gamedrive::SetRegistryString(u"NetworkUser", user);
  });
  script.Then(gamedrive::TitleToPlayerSetup(u"short.crs"));
  script.Then(gamedrive::SetUpPlayers({{u"", false, 0}}));
  script.Do("the network user plays", [] {
    if (!ScoreIsNetworkUser(g_scoreCard.players[0].name)) gamedrive::Fail("the player is not the network user");
  });
  script.Then(gamedrive::PlayHumanTurnsToEnd(10 * 60 * 1000 * gamedrive::kWallBoundScale));
  args.options->cardFile = u"\\card.txt";
  args.options->tickMs = 20;  // a turn waits for the script's looks
}

// The course select opened from the title; the course files it lists are
// written to "\listed.txt", one a line, and the program ends.
GAME_SCENARIO(list_courses) {
  script.WaitFor("the title", gamedrive::OnTitle)
      .Do("start", [] { gamedrive::TapControl(IDB_TITLE_START); })
      .WaitFor("course select", gamedrive::OnCourseSelect)
      .Do("write the list", [] {
        auto* cs = dynamic_cast<CCourseSelectScreen*>(AppScreenOf(g_hwndScreen));
        std::string text;
        for (int i = 0; cs && i < cs->count; ++i) text += plat::Utf16ToUtf8(cs->paths[i]) + "\n";
        if (!gamedrive::WriteDeviceFile(u"\\listed.txt", text)) gamedrive::Fail("listed.txt not written");
      });
  args.options->quitWhenDone = true;
}
