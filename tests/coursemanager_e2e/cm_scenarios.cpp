// The game's part in the Course Manager's end-to-end test: a round of the
// network user, and the course select's list written out.
#include <string>

#include "library/ssound.h"
#include "platform/base.h"
#include "shell/appscreen.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "shell/screens.h"
#include "tests/game/driver.h"

// USER, the device's network user, plays the first hole of COURSE_FILE (the
// game's computer player taking the turns); its strokes are then recorded as
// the user's best round by the game's own score code, and the round's end
// ends the program (its sound muted and stopped first: a sound still open at
// exit is released after the platform's own records of it).
//   network_best USER COURSE_FILE
GAME_SCENARIO(network_best) {
  const std::u16string user = args.args.size() > 0 ? args.args[0] : u"golfer";
  const std::u16string course = args.args.size() > 1 ? args.args[1] : u"oxdefault.crs";
  script.WaitFor("the title", gamedrive::OnTitle).Do("the network user", [user] {
    gamedrive::SetRegistryString(u"NetworkUser", user);
  });
  script.Then(gamedrive::StartRoundByCommand(u"\\Darudir\\" + course, {{user, true, 0}}));
  script.Then(gamedrive::LimitHoles(1));
  script.WaitFor("the first hole played", [] { return gamedrive::CardStrokes(0).at(0) > 0; }, 10 * 60 * 1000);
  script.Do("the best round recorded", [user] {
    const int strokes = gamedrive::CardStrokes(0).at(0);
    if (!ScoreIsNetworkUser(user.c_str())) return gamedrive::Fail("not the network user");
    ScoreRecordBestRound(user.c_str(), strokes);
    if (!ScoreSaveCourseFile()) gamedrive::Fail("score file not written");
    SoundSetMute(1);
    SoundStopIfPlaying();
  });
  script.Then(gamedrive::PlayToEnd(3 * 60 * 1000));
  args.options->cardFile = u"\\card.txt";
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
