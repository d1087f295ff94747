// The tutorial script: each command of a step, the headers, the line rules, the text buffer,
// the input filter in each mode, the step number at close and the start's failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/bitmapbutton.h"
#include "renderer/texture.h"
#include "round/swing.h"
#include "round/upcalls.h"
#include "shell/gamecommand.h"
#include "shell/mainwnd.h"
#include "shell/menubar.h"
#include "tests/shell_tutorial/script_fixture.h"

namespace {

using tutorialtest::TutorialScript;
using tutorialtest::Wide;

// Runs tutorial scripts and checks what each step leaves behind: the panel text, the mode, the
// step number, the Next button and the values the target window receives. Open writes a script to
// the device root and runs its first step, TutorialNextStep runs the one after, and posted values
// reach the log only when RunUntilIdle pumps the queue. The state lives in the globals g_tutorial
// and g_tutorialMode, so a test that loops over scripts closes each one and puts the mode back to
// 1. The later tests cover the input filter, the start, and the main window's answers to the
// tutorial's commands.
struct CommandCase {
  const char* name;
  std::string commands;  // of step 1, before its END
  std::u16string text;
  int mode;
  bool nextEnabled;
  bool visible;
  std::vector<WPARAM> sent;    // received while the step ran
  std::vector<WPARAM> posted;  // received after it
};

// Each row is checked twice: straight after the step for what was sent, and once more after the
// queue is pumped for what was posted.
TEST_F(TutorialScript, EachCommandOfAStep) {
  // Some results are easy to misread. "MODE two" sets mode 0 and is not ignored. "TEXTEND now"
  // closes a block, while "TEXTENDING soon" is text. Three POSTMESSAGE lines with 3001, 3001 and
  // 3013 deliver the single value 3013, because a later one replaces an earlier one. SENDMESSAGE
  // values each arrive, in script order.
  const std::vector<CommandCase> cases = {
      {"nothing", "", u"", 1, true, true, {}, {}},
      {"show", "SHOW\n", u"", 1, true, true, {}, {}},
      {"text block", "TEXTBEGIN\nLine one\n  Line two\nTEXTEND\n", u"Line one\r\n  Line two\r\n", 1, true, true, {}, {}},
      {"only the word TEXTEND ends a block", "TEXTBEGIN\nTEXTENDING soon\nTEXTEND now\n", u"TEXTENDING soon\r\n", 1, true,
       true, {}, {}},
      {"two blocks add up", "TEXTBEGIN\nA\nTEXTEND\nTEXTBEGIN\nB\nTEXTEND\n", u"A\r\nB\r\n", 1, true, true, {}, {}},
      {"cleartext", "TEXTBEGIN\nold\nTEXTEND\nCLEARTEXT\nTEXTBEGIN\nnew\nTEXTEND\n", u"new\r\n", 1, true, true, {}, {}},
      {"mode", "MODE 3\n", u"", 3, true, true, {}, {}},
      {"mode not a number", "MODE two\n", u"", 0, true, true, {}, {}},
      {"hide", "HIDE\n", u"", 1, true, false, {}, {}},
      {"hide then show", "HIDE\nSHOW\n", u"", 1, true, true, {}, {}},
      {"nextdisable", "NEXTDISABLE\n", u"", 1, false, true, {}, {}},
      {"postmessage: the last one, after the step", "POSTMESSAGE 3001\nPOSTMESSAGE 3001\nPOSTMESSAGE 3013\n", u"", 1,
       true, true, {}, {3013}},
      {"postmessage twice the same", "POSTMESSAGE 3001\nPOSTMESSAGE 3001\n", u"", 1, true, true, {}, {3001}},
      {"sendmessage at once, in order", "SENDMESSAGE 3015\nSENDMESSAGE 3010\nPOSTMESSAGE 3012\n", u"", 1, true, true,
       {3015, 3010}, {3012}},
      {"unknown words and blank lines", "JUMP 3\n\n   \t\n[STEP 9]\nMODE 2\n", u"", 2, true, true, {}, {}},
      {"text is shown at the end of the step", "TEXTBEGIN\nHi\nTEXTEND\nMODE 1\n", u"Hi\r\n", 1, true, true, {}, {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's commands run as step 2, behind an empty step 1, so that they go through
    // TutorialNextStep and Open's own messages can be cleared away first.
    ASSERT_EQ(Open("[STEP 1]\nEND\n[STEP 2]\n" + c.commands + "END\n"), 1);
    plat::testing::RunUntilIdle();
    // The result is dropped on purpose: the call moves seen_ to the end of the log, so the next
    // Values() returns this step's values alone.
    Values();
    ASSERT_EQ(TutorialNextStep(&g_tutorial), TUTORIAL_STEP_RAN);
    // Nothing has been pumped since the step ran, so a value found here came by a direct send. A
    // posted one is still in the queue and must not show yet.
    EXPECT_EQ(Values(), c.sent);
    EXPECT_EQ(tutorialtest::PanelText(), c.text);
    EXPECT_EQ(g_tutorialMode, c.mode);
    EXPECT_EQ(NextEnabled(), c.nextEnabled);
    EXPECT_EQ(PanelVisible(), c.visible);
    plat::testing::RunUntilIdle();
    EXPECT_EQ(Values(), c.posted);
    TutorialClose(&g_tutorial);
    plat::testing::RunUntilIdle();
    // The end notice is posted as well, hence the pump between the close and this check.
    EXPECT_EQ(Values(), std::vector<WPARAM>{GCMD_TUTORIAL_END});
    // The close sets the mode to 0. Rows without a MODE command expect 1, so it has to be restored
    // before the next one.
    g_tutorialMode = 1;
  }
}

// OVER takes the place of END: Open still reports a step that ran, and the text is shown. Step 2
// carries MODE 3 so that reading on past OVER would be visible in the mode.
TEST_F(TutorialScript, OverEndsTheLastStepWithNextDisabled) {
  ASSERT_EQ(Open("[STEP 1]\nTEXTBEGIN\nBye\nTEXTEND\nOVER\n[STEP 2]\nMODE 3\nEND\n"), 1);
  EXPECT_TRUE(g_tutorial.over);
  EXPECT_FALSE(NextEnabled());
  EXPECT_EQ(g_tutorialMode, 1);  // nothing after OVER ran
  EXPECT_EQ(tutorialtest::PanelText(), u"Bye\r\n");
}

// The two sends stand on either side of REFRESHTEXT, and RecorderProc stores the panel's text as
// each value arrives. That catches the panel in the middle of the step, which a check after the
// step could not do.
TEST_F(TutorialScript, RefreshTextShowsTheTextBeforeTheStepEnds) {
  ASSERT_EQ(Open("[STEP 1]\nTEXTBEGIN\nFirst\nTEXTEND\nEND\n"
                 "[STEP 2]\nTEXTBEGIN\nSecond\nTEXTEND\nSENDMESSAGE 1\nREFRESHTEXT\nSENDMESSAGE 2\nEND\n"),
            1);
  ASSERT_EQ(TutorialNextStep(&g_tutorial), TUTORIAL_STEP_RAN);
  const auto& log = tutorialtest::Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].panelText, u"First\r\n");  // the old text until REFRESHTEXT
  EXPECT_EQ(log[1].panelText, u"Second\r\n");
}

TEST_F(TutorialScript, InputRectAndPictureTakeBlanksOrCommas) {
  TxiAllocTable(4);
  // The index is looked up first because the rows compare against it. An unknown name gives -1,
  // which would make the rows with the real name agree with the rows without one.
  const int32_t mark = TxiFindTextureByName("tutor_mark");
  ASSERT_GE(mark, 0);
  struct Case {
    std::string commands;
    bool inputSet;
    RECT input;
    int32_t texture;
    // Left empty for rows without DRAWTEXTURE, whose rectangle is not compared.
    std::vector<int32_t> picture;
  };
  // Blanks, tabs and commas separate numbers in any mix: "1 2 , 3,\t4" reads as 1, 2, 3, 4.
  // Missing numbers become 0, so "INPUTRECT 5 6" still counts as set, with right and bottom 0. An
  // unknown picture name leaves the texture at -1 but its four numbers are stored all the same.
  const std::vector<Case> cases = {
      {"INPUTRECT 0,200,240,320\n", true, {0, 200, 240, 320}, -1, {}},
      {"INPUTRECT 1 2 , 3,\t4\n", true, {1, 2, 3, 4}, -1, {}},
      {"INPUTRECT 5 6\n", true, {5, 6, 0, 0}, -1, {}},
      {"DRAWTEXTURE tutor_mark, 143, 262, 32, 32\n", false, {}, mark, {143, 262, 32, 32}},
      {"DRAWTEXTURE tutor_mark 10 20 30 40\n", false, {}, mark, {10, 20, 30, 40}},
      {"DRAWTEXTURE no_such_picture, 1, 2, 3, 4\n", false, {}, -1, {1, 2, 3, 4}},
      {"DRAWTEXTURE\n", false, {}, -1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    ASSERT_EQ(Open("[STEP 1]\n" + c.commands + "END\n"), 1);
    EXPECT_EQ(g_tutorial.inputRectSet != 0, c.inputSet);
    if (c.inputSet) {
      EXPECT_EQ(g_tutorial.inputRect.left, c.input.left);
      EXPECT_EQ(g_tutorial.inputRect.top, c.input.top);
      EXPECT_EQ(g_tutorial.inputRect.right, c.input.right);
      EXPECT_EQ(g_tutorial.inputRect.bottom, c.input.bottom);
    }
    EXPECT_EQ(g_tutorial.texture, c.texture);
    if (!c.picture.empty()) {
      EXPECT_EQ(std::vector<int32_t>(g_tutorial.textureRect, g_tutorial.textureRect + 4), c.picture);
    }
    // The round's blink sees the picture only while it has one.
    int32_t texture = -1;
    RECT r = {};
    // A picture is reported when its texture was found and its last two numbers are above 0. The
    // order of the tests matters: INPUTRECT rows have texture -1, which stops the expression
    // before it indexes their empty picture vector.
    EXPECT_EQ(TutorialGetPicture(&texture, &r) != 0, c.texture >= 0 && c.picture[2] > 0 && c.picture[3] > 0);
    TutorialClose(&g_tutorial);
    g_tutorialMode = 1;
  }
  // A new step starts without the rectangle and the picture.
  ASSERT_EQ(Open("[STEP 1]\nINPUTRECT 0 0 9 9\nDRAWTEXTURE tutor_mark 1 1 8 8\nEND\n[STEP 2]\nEND\n"), 1);
  ASSERT_EQ(TutorialNextStep(&g_tutorial), TUTORIAL_STEP_RAN);
  EXPECT_FALSE(g_tutorial.inputRectSet);
  EXPECT_EQ(g_tutorial.texture, -1);
}

// POSTNEXT queues the advance and does not run step 2 from inside step 1. Open therefore returns
// with step 1 current, and the pump brings step 2.
TEST_F(TutorialScript, PostNextRunsTheFollowingStep) {
  ASSERT_EQ(Open("[STEP 1]\nPOSTNEXT\nEND\n[STEP 2]\nTEXTBEGIN\nTwo\nTEXTEND\nEND\n"), 1);
  EXPECT_EQ(g_tutorial.step, 1);
  plat::testing::RunUntilIdle();
  EXPECT_EQ(g_tutorial.step, 2);
  EXPECT_EQ(tutorialtest::PanelText(), u"Two\r\n");
}

// The number in a header is a label and not a position. Open runs the first header it meets, here
// 5, and the next step is the following header in the file, here 2, though its number is lower.
TEST_F(TutorialScript, HeadersRunInFileOrderAndTheCloseTellsTheLastStep) {
  ASSERT_EQ(Open("intro line\n[STEP 5]\nMODE 2\nEND\nbetween steps: MODE 3\n[STEP 2]\nEND\n"), 1);
  EXPECT_EQ(g_tutorial.step, 5);
  EXPECT_EQ(g_tutorialMode, 2);
  EXPECT_EQ(TutorialNextStep(&g_tutorial), TUTORIAL_STEP_RAN);
  EXPECT_EQ(g_tutorial.step, 2);
  EXPECT_EQ(g_tutorialMode, 2);  // the line between the steps was skipped
  // No further step: nothing changes.
  EXPECT_EQ(TutorialNextStep(&g_tutorial), TUTORIAL_NO_STEP);
  EXPECT_EQ(g_tutorial.step, 2);
  TutorialClose(&g_tutorial);
  EXPECT_EQ(g_tutorialMode, 0);
  EXPECT_EQ(g_tutorial.dialog, nullptr);
  plat::testing::RunUntilIdle();
  ASSERT_EQ(tutorialtest::Log().size(), 1u);
  EXPECT_EQ(tutorialtest::Log()[0].value, WPARAM(GCMD_TUTORIAL_END));
  // The notice's argument is the step number, by which MainWndOnAppCommand chooses between the
  // title and the end of the round.
  EXPECT_EQ(tutorialtest::Log()[0].argument, 2);
  // A second close posts nothing more.
  TutorialClose(&g_tutorial);
  plat::testing::RunUntilIdle();
  EXPECT_EQ(tutorialtest::Log().size(), 1u);
}

TEST_F(TutorialScript, WhatCountsAsAHeader) {
  struct Case {
    std::string line;
    bool header;
    int32_t step;
  };
  // The word STEP must open the line in capitals, with or without brackets. Blanks may follow the
  // bracket but not precede it, so "[ STEP 8 ]" counts and "  [STEP 12]" does not. A missing or
  // unreadable number gives 0, and 99999999999 is held at INT32_MAX.
  const std::vector<Case> cases = {
      {"[STEP 3]", true, 3},      {"[STEP 12]  trailing words", true, 12},   {"  [STEP 12]", false, 0}, {"[ STEP 8 ]", true, 8},
      {"STEP 4", true, 4},        {"[STEP]", true, 0},                        {"[STEP x]", true, 0},
      {"[STEP -4]", true, -4},    {"[STEPS 9]", false, 0},                    {"[step 9]", false, 0},
      {"[]STEP 9", true, 9},      {"[STEP 99999999999]", true, INT32_MAX},    {"TEXT [STEP 1]", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A line that is no header is passed over, and so are MODE 2 and END after it. The search then
    // reaches the end of the file and Open gives 0.
    EXPECT_EQ(Open(c.line + "\nMODE 2\nEND\n"), c.header ? 1 : 0);
    if (c.header) {
      EXPECT_EQ(g_tutorial.step, c.step);
    } else {
      EXPECT_EQ(g_tutorial.dialog, nullptr);  // nothing left open
    }
    if (g_tutorial.stream) TutorialClose(&g_tutorial);
    g_tutorialMode = 1;
  }
}

TEST_F(TutorialScript, OnlyCrLfEndsALineAndLongLinesAreCut) {
  // A lone LF stays inside the line: "MODE 3" is a word of the MODE 2 line.
  ASSERT_EQ(Open("[STEP 1]\r\nMODE 2\nMODE 3\r\nEND\r\n", true), 1);
  EXPECT_EQ(g_tutorialMode, 2);
  TutorialClose(&g_tutorial);
  // A command line holds 255 characters: what follows is a line of its own.
  const std::string filler(255, 'x');
  // The cut falls exactly before MODE 3: 255 x's fill the first line and the command starts the
  // second. With 254 x's the first line would also take the M, and "ODE 3" would be an unknown
  // word.
  ASSERT_EQ(Open("[STEP 1]\n" + filler + "MODE 3\nEND\n"), 1);
  EXPECT_EQ(g_tutorialMode, 3);
  TutorialClose(&g_tutorial);
  // Without the last CR LF the end of the file ends the line.
  ASSERT_EQ(Open("[STEP 1]\r\nMODE 2\r\nEND", true), 1);
  EXPECT_EQ(g_tutorialMode, 2);
}

TEST_F(TutorialScript, ATextLongerThanItsBufferIsCut) {
  const std::string a(300, 'a'), b(300, 'b'), c(600, 'c');
  ASSERT_EQ(Open("[STEP 1]\nTEXTBEGIN\n" + a + "\n" + b + "\n" + c + "\nTEXTEND\nMODE 2\nEND\n"), 1);
  // The a's, CR LF and b's make 300 + 2 + 300 = 602 characters, cut to kTutorialTextChars - 1 to
  // leave room for the closing zero. The c's do not appear because the buffer is full before their
  // line comes.
  const std::u16string expected = (Wide(a) + u"\r\n" + Wide(b)).substr(0, kTutorialTextChars - 1);
  EXPECT_EQ(std::u16string(g_tutorial.text), expected);
  // PanelText reads with 8 characters to spare, so a panel text longer than the buffer would show
  // up here and not be cut by the test's own reading.
  EXPECT_EQ(tutorialtest::PanelText(), expected);
  EXPECT_EQ(g_tutorialMode, 2);  // the step went on after the block
  // A text line beyond 511 characters goes on as the next line; both land in the text.
  ASSERT_EQ(Open("[STEP 1]\nTEXTBEGIN\n" + std::string(520, 'd') + "\nTEXTEND\nEND\n"), 1);
  EXPECT_EQ(std::u16string(g_tutorial.text), std::u16string(kTutorialTextChars - 1, u'd'));
  // The end of the file ends a text block, and with it the step, which then fails.
  EXPECT_EQ(Open("[STEP 1]\nTEXTBEGIN\nno end\n"), 0);
}

TEST_F(TutorialScript, AStepCutOffByTheEndLeavesThePanelAsItWas) {
  // Step 2 has no END. Its text, its value 8 and its NEXTDISABLE must leave no trace on the panel
  // or in the log, although the lines were read.
  ASSERT_EQ(Open("[STEP 1]\nTEXTBEGIN\nFirst\nTEXTEND\nPOSTMESSAGE 7\nEND\n"
                 "[STEP 2]\nTEXTBEGIN\nSecond\nTEXTEND\nPOSTMESSAGE 8\nNEXTDISABLE\n"),
            1);
  plat::testing::RunUntilIdle();
  EXPECT_EQ(Values(), std::vector<WPARAM>{7});
  EXPECT_EQ(TutorialNextStep(&g_tutorial), TUTORIAL_NO_STEP);
  EXPECT_EQ(tutorialtest::PanelText(), u"First\r\n");
  EXPECT_TRUE(NextEnabled());
  plat::testing::RunUntilIdle();
  EXPECT_TRUE(Values().empty());  // the cut step posts nothing
  // Next does nothing more.
  SendMessageW(g_tutorial.dialog, WM_COMMAND, IDC_TUTORIAL_NEXT, 0);
  EXPECT_EQ(tutorialtest::PanelText(), u"First\r\n");
  // The number was taken when the header was read, so it stays 2 even though that step failed.
  EXPECT_EQ(g_tutorial.step, 2);
}

TEST_F(TutorialScript, PanelSpansTheTargetAndQuitCloses) {
  ASSERT_EQ(Open("[STEP 4]\nTEXTBEGIN\nThe panel's text wraps over its width; each line of the block ends its paragraph.\nSecond paragraph.\nTEXTEND\nEND\n"), 1);
  plat::testing::RunUntilIdle();
  // The point lies 5 pixels from the right edge of the 240 wide target, so finding the panel's
  // colour there shows that the panel reaches across.
  EXPECT_EQ(plat::testing::Pixel(235, 125), kTutorialPanelColour);
  plat::testing::SavePng(plat::testing::TempDir() + "/tutorial_panel.png");
  RECT r;
  GetWindowRect(g_tutorial.dialog, &r);
  EXPECT_EQ(r.right - r.left, 240);
  EXPECT_EQ(r.bottom - r.top, kTutorialPanelHeight);
  // Looking a button up by its label and by its id must give the same window, which ties each
  // caption to the command it sends.
  EXPECT_EQ(plat::testing::FindByText(u"Next", g_tutorial.dialog), GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_NEXT));
  EXPECT_EQ(plat::testing::FindByText(u"Quit", g_tutorial.dialog), GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_QUIT));
  // Next and Quit both stop a swing lesson waiting for taps.
  g_swingLessonQuit = 0;
  // Step 4 is the script's last, so Next has no step to run here, yet it must still raise the
  // flag.
  plat::testing::TapWindow(GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_NEXT));
  plat::testing::RunUntilIdle();
  EXPECT_EQ(g_swingLessonQuit, 1);
  g_swingLessonQuit = 0;
  plat::testing::TapWindow(GetDlgItem(g_tutorial.dialog, IDC_TUTORIAL_QUIT));
  plat::testing::RunUntilIdle();
  EXPECT_EQ(g_tutorial.dialog, nullptr);
  EXPECT_EQ(g_tutorial.stream, nullptr);
  EXPECT_EQ(g_swingLessonQuit, 1);  // a running swing lesson stops too
  ASSERT_FALSE(tutorialtest::Log().empty());
  EXPECT_EQ(tutorialtest::Log().back().value, WPARAM(GCMD_TUTORIAL_END));
  // 4 is the number in the header, although this is the first step in the file.
  EXPECT_EQ(tutorialtest::Log().back().argument, 4);
}

// A receiver that runs a nested loop while a SENDMESSAGE is under way: a Quit pressed there
// ends the step at once; a Next pressed there is ignored and the step goes on.
TEST_F(TutorialScript, NestedQuitOrNextDuringASentValue) {
  // These are static because the window procedure below is a lambda turned into a plain function
  // pointer, which cannot capture locals.
  static int nested = 0;  // 1 close, 2 next
  static int32_t nestedResult = 0;
  SetWindowLongPtrW(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                      if (m == tutorialtest::kTargetMessage && w == 99) {
                        if (nested == 1) TutorialClose(&g_tutorial);
                        if (nested == 2) nestedResult = TutorialNextStep(&g_tutorial);
                      }
                      return tutorialtest::RecorderProc(h, m, w, l);
                    }));
  for (int which : {1, 2}) {
    SCOPED_TRACE(which);
    // Each outcome leaves its own mode: 0 after a close, 3 when step 2 went on past the send, 2 if
    // step 3 had run.
    ASSERT_EQ(Open("[STEP 1]\nEND\n[STEP 2]\nSENDMESSAGE 99\nMODE 3\nEND\n[STEP 3]\nMODE 2\nEND\n"), 1);
    nested = which;
    const int32_t result = TutorialNextStep(&g_tutorial);
    // Switched off at once so that a value arriving later cannot close or advance the script
    // again.
    nested = 0;
    if (which == 1) {
      EXPECT_EQ(result, TUTORIAL_NO_STEP);
      EXPECT_EQ(g_tutorialMode, 0);  // MODE 3 after the send did not run
      EXPECT_EQ(g_tutorial.stream, nullptr);
    } else {
      // The inner call is refused and not put off: the outer step finishes with mode 3, and step 3
      // has not run.
      EXPECT_EQ(nestedResult, TUTORIAL_NO_STEP);
      EXPECT_EQ(result, TUTORIAL_STEP_RAN);
      EXPECT_EQ(g_tutorial.step, 2);
      EXPECT_EQ(g_tutorialMode, 3);
      TutorialClose(&g_tutorial);
    }
    g_tutorialMode = 1;
  }
}

TEST_F(TutorialScript, TheInputFilterInEachMode) {
  ASSERT_EQ(Open("[STEP 1]\nINPUTRECT 0,200,240,320\nEND\n[STEP 2]\nEND\n"), 1);
  HWND panel = g_tutorial.dialog;
  struct Case {
    int mode;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // 1 lets the message go on to its usual handling, 0 means the filter has swallowed it.
    int32_t passes;
    bool nextPosted;   // a press of Next reaches the panel
    bool tapPosted;    // a tap at (160, 280) reaches the main window
  };
  const LPARAM inside = MAKELPARAM(120, 250), outside = MAKELPARAM(120, 100);
  // Modes 2 and 3 filter button presses and commands, the other modes listed let them through.
  // Timers, keys, button releases and game commands pass even then. A press inside the rectangle
  // becomes Next. Commands 1000 and 1002 become a tap at (160, 280), while 1003 and 209 are
  // swallowed without a substitute. MAKEWPARAM(1002, 1) shows that the id is taken from the low
  // word.
  const std::vector<Case> cases = {
      {0, WM_LBUTTONDOWN, 0, inside, 1, false, false},  {1, WM_LBUTTONDOWN, 0, inside, 1, false, false},
      {1, WM_COMMAND, 1000, 0, 1, false, false},         {2, WM_LBUTTONDOWN, 0, inside, 0, true, false},
      {2, WM_LBUTTONDOWN, 0, outside, 0, false, false}, {3, WM_LBUTTONDOWN, 0, inside, 0, true, false},
      {3, WM_LBUTTONDOWN, 0, MAKELPARAM(240, 320), 0, false, false},  // right and bottom are outside
      {2, WM_COMMAND, 1000, 0, 0, false, true},          {3, WM_COMMAND, MAKEWPARAM(1002, 1), 0, 0, false, true},
      {2, WM_COMMAND, 1003, 0, 0, false, false},         {2, WM_COMMAND, 209, 0, 0, false, false},
      {2, WM_LBUTTONUP, 0, inside, 1, false, false},     {2, WM_KEYDOWN, VK_LEFT, 0, 1, false, false},
      {3, WM_TIMER, 100, 0, 1, false, false},            {2, WM_GAME_COMMAND, 3012, 0, 1, false, false},
      {4, WM_LBUTTONDOWN, 0, inside, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " message " << c.message << " " << c.wParam);
    g_tutorialMode = c.mode;
    // The filter only posts, and the loop never pumps. The panel does not get to act on Next, so
    // step 1 and its rectangle stay in force for each row.
    EXPECT_EQ(TutorialFilterInput(c.message, c.wParam, c.lParam), c.passes);
    MSG m;
    // PM_REMOVE takes the message out, so that it cannot be counted for a later row.
    EXPECT_EQ(PeekMessageW(&m, panel, WM_COMMAND, WM_COMMAND, PM_REMOVE) && m.wParam == IDC_TUTORIAL_NEXT,
              c.nextPosted);
    const bool tap = PeekMessageW(&m, main_, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) != 0;
    EXPECT_EQ(tap, c.tapPosted);
    if (tap) {
      EXPECT_EQ(m.lParam, MAKELPARAM(160, 280));
    }
  }
  // Without an input rectangle a filtered tap does nothing at all.
  g_tutorialMode = 2;
  ASSERT_EQ(TutorialNextStep(&g_tutorial), TUTORIAL_STEP_RAN);
  // The same point posted Next while step 1 was current. Step 2 has no rectangle, so the tap is
  // swallowed and nothing is posted.
  EXPECT_EQ(TutorialFilterInput(WM_LBUTTONDOWN, 0, inside), 0);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, panel, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
}

// A tap in the rectangle presses Next even when the step disabled the button.
TEST_F(TutorialScript, ATapInTheRectangleGoesOnPastADisabledNext) {
  ASSERT_EQ(Open("[STEP 1]\nMODE 2\nNEXTDISABLE\nINPUTRECT 0 200 240 320\nEND\n[STEP 2]\nMODE 1\nEND\n"), 1);
  EXPECT_FALSE(NextEnabled());
  EXPECT_EQ(TutorialFilterInput(WM_LBUTTONDOWN, 0, MAKELPARAM(120, 250)), 0);
  plat::testing::RunUntilIdle();
  EXPECT_EQ(g_tutorial.step, 2);
  EXPECT_EQ(g_tutorialMode, 1);
  // NEXTDISABLE holds for its own step, and the following one starts with the button enabled
  // again.
  EXPECT_TRUE(NextEnabled());
}

TEST_F(TutorialScript, TheStartAndItsFailures) {
  struct Case {
    const char* name;
    const char* script;  // nullptr: no file
    bool starts;
  };
  // The row that starts comes last for a reason: its close posts an end notice to the main window
  // as WM_GAME_COMMAND, and the peek of a row after it would fetch that notice in place of its
  // own.
  const std::vector<Case> cases = {
      {"no file", nullptr, false},
      {"no header", "MODE 2\nEND\n", false},
      {"empty", "", false},
      {"a step", "[STEP 1]\nMODE 2\nEND\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::testing::ClearMessageBoxes();
    // An earlier row's script must not be there to be found, so the file is deleted and written
    // anew for rows that have one.
    std::system(("rm -f '" + root_ + "/Darudir/tutor.txt'").c_str());
    if (c.script) Put("Darudir/tutor.txt", tutorialtest::CrLf(c.script));
    g_tutorialMode = 0;
    g_tutorialActive = 0;
    TutorialStart();
    MSG m;
    // A failed start asks for the title by a posted command. It is removed here so that the next
    // row does not find it.
    const bool title = PeekMessageW(&m, main_, WM_GAME_COMMAND, WM_GAME_COMMAND, PM_REMOVE) && m.wParam == GCMD_TITLE_KEEP;
    const auto boxes = plat::testing::MessageBoxes();
    if (c.starts) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_FALSE(title);
      EXPECT_EQ(g_tutorialMode, 2);
      EXPECT_EQ(g_tutorialActive, 3u);
      EXPECT_EQ(g_tutorial.target, main_);
      // SetUp had chosen kTargetMessage, so this shows that the start sets its own target message.
      EXPECT_EQ(g_tutorial.targetMessage, WM_GAME_COMMAND);
      EXPECT_TRUE(PanelVisible());
      // A second start while one runs changes nothing.
      TutorialStart();
      EXPECT_EQ(g_tutorialMode, 2);
      TutorialClose(&g_tutorial);
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, u"Tutorial File Error");
      EXPECT_EQ(boxes[0].caption, u"Error");
      EXPECT_TRUE(title);
      EXPECT_EQ(g_tutorialMode, 0);
      EXPECT_EQ(g_tutorialActive, 0u);
      EXPECT_EQ(g_tutorial.dialog, nullptr);
      EXPECT_EQ(g_tutorial.stream, nullptr);
    }
  }
}

// The end notice returns to the title before step 3 and ends the round from step 3 on.
TEST_F(TutorialScript, TheEndNoticeByStepNumber) {
  struct Case {
    LPARAM step;
    WPARAM next;
  };
  // The step is read as a signed 32-bit number. 0xFFFFFFFF in a 64-bit LPARAM is 4294967295, but
  // it must act like -1 and lead to the title, not count as a step from 3 on.
  for (const Case& c : {Case{2, GCMD_TITLE_KEEP}, Case{3, GCMD_END_ROUND}, Case{15, GCMD_END_ROUND},
                        Case{-1, GCMD_TITLE_KEEP}, Case{LPARAM(0xFFFFFFFFu), GCMD_TITLE_KEEP}}) {
    SCOPED_TRACE(c.step);
    // A value other than 0, so that the clearing by the notice can be seen.
    g_tutorialActive = 3;
    EXPECT_EQ(MainWndOnAppCommand(main_, GCMD_TUTORIAL_END, c.step), 1);
    EXPECT_EQ(g_tutorialActive, 0u);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, main_, WM_GAME_COMMAND, WM_GAME_COMMAND, PM_REMOVE));
    EXPECT_EQ(m.wParam, c.next);
  }
}

// Outside a round the script's round commands do nothing (a script may send them too early).
TEST_F(TutorialScript, RoundCommandsWaitForARound) {
  g_appMode = APPMODE_SCREENS;
  // Empties the queue of what creating the window left there, because the peek below accepts a
  // message for any window of this thread.
  plat::testing::RunUntilIdle();
  for (WPARAM code : {3003u, 3004u, 3005u, 3010u, 3011u, 3012u, 3013u, 3014u, 3015u, 3016u, 3017u}) {
    EXPECT_EQ(MainWndOnAppCommand(main_, code, 0), 1) << code;
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) << code;
  }
  // These codes lie among the others but are not taken by the handler, which answers 0 where it
  // answers 1 for the rest.
  for (WPARAM code : {3002u, 3006u, 3009u}) EXPECT_EQ(MainWndOnAppCommand(main_, code, 0), 0) << code;
}

}  // namespace
