/*
 * Runs the view modes, the main window's command codes, the network turn timer and the switch to
 * the wide style, and judges them by global state, posted messages and recorded calls. The view
 * tests put a small built hole into the course view and give the renderer a depth buffer; the
 * others work on the fixture's window. Since the round, the renderer and the screen settings are
 * globals that outlive a test, each tear-down resets what its tests changed before the base
 * fixture takes its turn.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "round/swing.h"
#include "renderer/geomquery.h"
#include "renderer/rendercontext.h"
#include "round/ball.h"
#include "round/courseview.h"
#include "round/gametimer.h"
#include "round/playscreen.h"
#include "round/roundstate.h"
#include "shell/gamecommand.h"
#include "shell/mainwnd.h"
#include "shell/scorecard.h"
#include "shell/scorefiles.h"
#include "tests/common/device_root.h"
#include "library/rotation.h"
#include "round/screenmode.h"
#include "shell/infopanel.h"
#include "tests/round_logic/windowfixture.h"
#include "tests/round_physics/holefixture.h"

namespace {

using roundtest::MakeHole;

class ViewModeTest : public roundtest::HoleFixture {
 protected:
  void SetUp() override {
    HoleFixture::SetUp();
    // Three strips lie one behind the other along z: fairway from 20 to -100, green from -100 to
    // -200 and water from -200 to -300. The point at z -150 is in the middle of the green.
    ASSERT_TRUE(Load(MakeHole({{"fair", -60, 20, 60, -100, 0}, {"green", -60, -100, 60, -200, 0},
                               {"water", -60, -200, 60, -300, 0}},
                              {0, 0, -150})));
    g_CourseView.holeModel = model_;
    g_RenderContext.SetViewport(240, 296);
    ASSERT_TRUE(g_RenderContext.AllocZBuffer());
    RoundStateInit(&g_Round);
    g_Round.playerCount = 1;
    g_Round.currentPlayer = 0;
    PlayerStateReset(&g_Players[0]);
  }
  void TearDown() override {
    // Cleared before the base tear-down, so that the course view does not keep a pointer to the
    // fixture's model.
    g_CourseView.holeModel = nullptr;
    g_RenderContext.FreeBuffers();
    RoundStateInit(&g_Round);
    HoleFixture::TearDown();
  }
  // Answers for the first group of the given lie. If there is none the result is 0xFFFF, since 0
  // would look like a group with no flags set.
  uint32_t GroupFlags(int lie) const {
    for (int g = 0; g < model_->groupCount; ++g)
      if (model_->groups[g].kind == lie) return model_->groups[g].flags;
    return 0xFFFF;
  }
};

TEST_F(ViewModeTest, GreenViewHidesTheFarGroundAndKeepsTheFlightViewOut) {
  RoundSetViewMode(&g_Round, VIEW_FAR, 0, 1, 0);
  EXPECT_EQ(g_Round.viewMode, VIEW_FAR);
  EXPECT_EQ(g_Players[0].viewMode, VIEW_FAR);  // remembered for the player
  // A recognisable camera position: entering the green view must save it, and leaving that view
  // must bring it back.
  g_RenderContext.camera.eye = {1, 2, 3};
  RoundSetViewMode(&g_Round, VIEW_GREEN, 0, 1, 0);
  EXPECT_EQ(g_RenderContext.renderType, RENDER_TEXTURED_NOZ);
  EXPECT_TRUE(GroupFlags(LIE_FAIRWAY) & FACEGROUP_HIDDEN);
  EXPECT_TRUE(GroupFlags(LIE_WATER) & FACEGROUP_HIDDEN);
  EXPECT_FALSE(GroupFlags(LIE_GREEN) & FACEGROUP_HIDDEN);
  EXPECT_EQ(g_Round.savedCamera.eye.z, 3.0f);
  EXPECT_EQ(g_Players[0].viewMode, VIEW_FAR);  // the green view is not the player's choice
  // Refused while the green view is on, so the mode stays VIEW_GREEN.
  RoundSetViewMode(&g_Round, VIEW_FLIGHT, 0, 1, 0);
  EXPECT_EQ(g_Round.viewMode, VIEW_GREEN);
  // Spoils the current camera, so the z of 3 found after leaving the green view can only come from
  // the saved one.
  g_RenderContext.camera.eye = {9, 9, 9};
  RoundSetViewMode(&g_Round, VIEW_TOP, 0, 1, 0);
  EXPECT_EQ(g_Round.viewMode, VIEW_TOP);
  EXPECT_FALSE(GroupFlags(LIE_FAIRWAY) & FACEGROUP_HIDDEN);
  EXPECT_EQ(g_RenderContext.camera.eye.z, 3.0f);  // the saved camera is back
  EXPECT_EQ(g_RenderContext.renderType, RENDER_TEXTURED);
  RoundSetViewMode(&g_Round, VIEW_NORMAL, 0, 1, 0);
  EXPECT_EQ(g_RenderContext.renderType, RENDER_TEXTURED_Z_FAST);
  // The same mode again does nothing unless re-applied.
  g_CourseView.redraw = 0;
  RoundSetViewMode(&g_Round, VIEW_NORMAL, 1, 1, 0);
  EXPECT_EQ(g_CourseView.redraw, 0);
  RoundSetViewMode(&g_Round, VIEW_RESTORE, 1, 1, 0);
  EXPECT_EQ(g_CourseView.redraw, 1);
  EXPECT_EQ(g_Round.viewMode, VIEW_NORMAL);
}

class CommandTest : public roundtest::WindowFixture {
 protected:
  void TearDown() override {
    ScoreCardClearPlayers();
    RoundStateInit(&g_Round);
    WindowFixture::TearDown();
  }
  // Takes messages off the queue until one matches and drops those before it, so a later question
  // sees only what came after. False means that the queue is now empty. For WM_QUIT the code is
  // the exit code.
  bool Posted(UINT message, WPARAM code) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == message && msg.wParam == code) return true;
    return false;
  }
};

TEST_F(CommandTest, EndRoundReturnsToTheTitleWithoutTheNetworkInALocalRound) {
  // A course's score image on a device root of the test's own: the round's record saves it.
  const std::string root = NewTestDir("endround");
  ASSERT_FALSE(root.empty());
  plat::SetDeviceRoot(root);
  latermodules::WatchEndScreens();  // the end screens would show, were there a window
  ::mkdir((root + "/Darudir").c_str(), 0777);
  ScoreLoadCourseFile(u"endround", 72);
  g_appMode = APPMODE_ROUND;
  GameTimerSet(hwnd_, TIMER_PLAY, 18);
  g_Round.flags |= RF_LOCAL_TURN;
  g_Round.viewMode = VIEW_NORMAL;
  // The gauge has to be open here, or the checks after the command could not show that ending the
  // round closes it.
  ASSERT_EQ(SwingControlToggle(), 1);
  ASSERT_EQ(SwingControlGetState(), 1);
  EXPECT_EQ(MainWndOnAppCommand(hwnd_, GCMD_END_ROUND, 0), 1);
  EXPECT_EQ(g_appMode, APPMODE_SCREENS);
  EXPECT_FALSE(GameTimerIsSet(TIMER_PLAY));
  EXPECT_EQ(SwingControlGetState(), 0);  // the gauge closed with the round
  EXPECT_FALSE(g_Round.flags & RF_SWING_GAUGE);
  struct stat st;
  EXPECT_EQ(::stat((root + "/Darudir/endround.sco").c_str(), &st), 0);  // the round is recorded
  EXPECT_EQ(st.st_size, off_t(sizeof(CourseScoreInfo)));
  ScoreResetImages();
  plat::SetDeviceRoot("");
  std::system(("rm -rf '" + root + "'").c_str());
  EXPECT_EQ(latermodules::Count("CongratulationsShow"), 0);  // without a window
  EXPECT_EQ(latermodules::Count("NetStop"), 0);
  EXPECT_TRUE(Posted(WM_GAME_COMMAND, GCMD_TITLE));
  // A networked round stops the client.
  g_Round.flags |= RF_NET_GAME;
  MainWndOnAppCommand(hwnd_, 0x12340000 | GCMD_END_ROUND, 0);  // the high word is ignored
  EXPECT_EQ(latermodules::Count("NetStop"), 1);
}

TEST_F(CommandTest, StartRoundWithACourseThatFailsQuits) {
  // Allocated with new[] and not deleted here, because the start command takes the buffer over
  // from the window's user data. Copying sizeof missing bytes includes the terminator.
  WCHAR* path = new WCHAR[260];
  const char16_t missing[] = u"\\Darudir\\nothere.crs";
  std::memcpy(path, missing, sizeof missing);
  SetWindowLongPtrW(hwnd_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(path));
  EXPECT_EQ(MainWndOnAppCommand(hwnd_, GCMD_START_ROUND, 0), 1);
  EXPECT_EQ(g_appMode, APPMODE_ROUND);
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_USERDATA), 0);  // the buffer is freed
  EXPECT_TRUE(Posted(WM_QUIT, 0));
  // No buffer at all quits the same way.
  EXPECT_EQ(MainWndOnAppCommand(hwnd_, GCMD_START_ROUND, 0), 1);
  EXPECT_TRUE(Posted(WM_QUIT, 0));
}

TEST_F(CommandTest, QuickStartWithoutTheDefaultCourseQuits) {
  for (WPARAM code : {WPARAM(GCMD_QUICK_START), WPARAM(GCMD_TUT_START_ROUND)}) {
    // Set back on each pass, because the code before leaves APPMODE_ROUND behind and the check
    // below would then prove nothing.
    g_appMode = APPMODE_SCREENS;
    EXPECT_EQ(MainWndOnAppCommand(hwnd_, code, 0), 1);
    EXPECT_EQ(g_appMode, APPMODE_ROUND);
    EXPECT_TRUE(Posted(WM_QUIT, 0));
    EXPECT_EQ(ScoreCardPlayerName(0), nullptr);  // no "Test" player without a course
  }
}

TEST_F(CommandTest, CodesWithoutAnActionChangeNothing) {
  g_appMode = APPMODE_SCREENS;
  for (WPARAM code : {5u, 3006u, 3002u, 77u}) EXPECT_EQ(MainWndOnAppCommand(hwnd_, code, 0), 0);
  EXPECT_EQ(g_appMode, APPMODE_SCREENS);
  MSG msg;
  // Another message may be waiting; only a quit at the head of the queue fails the test.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT);
}

TEST_F(CommandTest, NetworkCodesOpenTheLobbyAndStopTheNetwork) {
  struct Case {
    WPARAM code;
    const char* call;
  };
  for (const Case& c : {Case{GCMD_NETWORK, "NetOpenLobby"}, Case{GCMD_NET_LOBBY, "NetOpenLobby"},
                        Case{GCMD_NET_STOP, "NetStop"}, Case{GCMD_NET_TOUR, "NetOpenTourLobby"}}) {
    // Two of the codes record the same "NetOpenLobby" line, so without clearing the second would
    // count 2.
    latermodules::Clear();
    EXPECT_EQ(MainWndOnAppCommand(hwnd_, c.code, 0), 1) << c.code;
    EXPECT_EQ(latermodules::Count(c.call), 1) << c.code;
  }
}

TEST_F(CommandTest, NetworkTurnTimerWarnsPenalisesAndSwings) {
  ScoreCardSetPlayer(0, u"Ann", PLAYER_LOCAL, 0);
  RoundSetupPlayers();
  g_Round.currentPlayer = 0;
  g_NetRoundInfo = {};
  g_NetRoundInfo.turnTimerStart = 1000;
  // Exactly 30000 ms after the start is not yet late; one millisecond more gives the warning. The
  // two later ticks each come 10001 ms after the one before, for the penalty and then the swing.
  GameTurnTimerTick(31000);
  EXPECT_EQ(g_NetRoundInfo.turnTimerStage, 0);
  GameTurnTimerTick(31001);
  EXPECT_EQ(g_NetRoundInfo.turnTimerStage, 1);
  EXPECT_EQ(latermodules::Count("NetSendChat You have 10 seconds,Hurry!2"), 1);
  GameTurnTimerTick(41002);
  EXPECT_EQ(g_NetRoundInfo.turnTimerStage, 2);
  EXPECT_EQ(latermodules::Count("NetSendChat -2 penalty score,-2"), 1);
  // Event type 5 with 8 bytes, as NetSendEvent records it.
  EXPECT_EQ(latermodules::Count("NetSendEvent 5 8"), 1);  // the penalty event
  EXPECT_EQ(latermodules::Count("NetSetEventReady 1"), 1);
  g_Round.flags |= RF_NET_GAME;
  GameTurnTimerTick(51003);
  // After the swing the stage is back at 0.
  EXPECT_EQ(g_NetRoundInfo.turnTimerStage, 0);
  EXPECT_EQ(latermodules::Count("NetSendChat Swing!2"), 1);
  EXPECT_EQ(latermodules::Count("NetSendEvent 3 28"), 1);  // the automatic swing goes out as a shot
  g_NetRoundInfo = {};
}

}  // namespace

namespace {

class WideTest : public roundtest::WindowFixture {
 protected:
  // The test itself ends upright, but a failed ASSERT returns early and could leave the wide style
  // on, so the style, renderer and orientation are put back here.
  void TearDown() override {
    GameControlsDestroy();
    g_ScreenInfo.wide = 0;
    g_RenderContext.SetRenderType(RENDER_PORTRAIT);
    g_screenOrientation = 0;
    WindowFixture::TearDown();
  }
};

TEST_F(WideTest, SwitchingTheStyleClosesTheGaugeAndTurnsTheRenderer) {
  g_ScreenInfo.wide = 0;
  g_Round.flags |= RF_LOCAL_TURN;
  g_Round.viewMode = VIEW_NORMAL;
  ASSERT_EQ(SwingControlToggle(), 1);
  RoundSetWideStyle(&g_Round, 1, 0);
  EXPECT_EQ(g_ScreenInfo.wide, 1);
  EXPECT_EQ(g_RenderContext.landscape, 1);
  EXPECT_EQ(g_screenOrientation, 5);
  EXPECT_EQ(SwingControlGetState(), 0);  // the gauge closed for the new style
  // Opened again so that the next call, which asks for the style already set, can be seen to leave
  // the gauge alone.
  ASSERT_EQ(SwingControlToggle(), 1);
  RoundSetWideStyle(&g_Round, 1, 0);  // no change: nothing happens
  EXPECT_EQ(SwingControlGetState(), 1);
  SwingControlClose();
  RoundSetWideStyle(&g_Round, 0, 0);
  EXPECT_EQ(g_ScreenInfo.wide, 0);
  EXPECT_EQ(g_RenderContext.landscape, 0);
  EXPECT_EQ(g_screenOrientation, 0);
}

}  // namespace
