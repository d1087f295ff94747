// Scripted answers to the program's modal dialogs: each step waits until the
// frontmost window has its caption (or holds a child with that text), then
// fills edits and clicks one button, as a user would. Steps are taken in
// order by a thread timer, so that every modal loop serves them, on the
// driven clock and on the real one. One script runs at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing.h"
#include "platform/ui.h"

struct DialogStep {
  std::u16string caption;  // the window's text, or a child's text for dialogs without a caption
  std::vector<std::pair<int, std::u16string>> edits;
  int click;                              // button id, 0 for none
  std::vector<std::pair<int, int>> checks = {};  // button states set before the click
  std::vector<std::u16string> seen = {};  // the edits' texts as found, in edits order
  std::string shot = {};                  // a screenshot of the filled dialog before the click
};

class DialogScript {
 public:
  explicit DialogScript(UINT pollMs = 20) : state_(std::make_shared<State>()) { state_->poll = pollMs; }
  ~DialogScript() {
    if (timer_) ::KillTimer(nullptr, timer_);
    if (Current() == state_.get()) Current() = nullptr;
  }
  void Add(DialogStep step) { state_->steps.push_back(std::move(step)); }
  void Start() {
    Current() = state_.get();
    timer_ = ::SetTimer(nullptr, 0, state_->poll, Tick);
  }
  size_t Left() const { return state_->steps.size(); }
  // Captions of the windows the steps acted on, in order.
  const std::vector<std::u16string>& Done() const { return state_->done; }
  const std::vector<DialogStep>& Taken() const { return state_->taken; }

  // The frontmost visible top-level window and whether it matches text.
  static bool Matches(HWND top, const std::u16string& text) {
    bool inside = false;
    for (const plat::testing::WindowInfo& w : plat::testing::WindowTree()) {
      if (w.depth == 0) inside = w.hwnd == top;
      if (inside && w.text == text) return true;
    }
    return false;
  }
  static HWND Front() {
    for (const plat::testing::WindowInfo& w : plat::testing::WindowTree())
      if (w.depth == 0 && w.visible) return w.hwnd;
    return nullptr;
  }

 private:
  struct State {
    std::deque<DialogStep> steps;
    std::vector<std::u16string> done;
    std::vector<DialogStep> taken;
    UINT poll = 20;
  };
  static State*& Current() {
    static State* current = nullptr;
    return current;
  }
  static void Tick(HWND, UINT, UINT_PTR, DWORD) {
    State* s = Current();
    if (!s || s->steps.empty()) return;
    HWND top = Front();
    DialogStep& step = s->steps.front();
    if (!top || !Matches(top, step.caption)) return;
    for (auto& [id, text] : step.edits) {
      char16_t before[256] = {};
      ::GetWindowTextW(::GetDlgItem(top, id), before, 256);
      step.seen.push_back(before);
      ::SetWindowTextW(::GetDlgItem(top, id), text.c_str());
    }
    for (auto& [id, state] : step.checks) ::SendMessageW(::GetDlgItem(top, id), BM_SETCHECK, WPARAM(state), 0);
    if (!step.shot.empty()) {
      ::RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      std::string path = plat::testing::TempDir() + "/" + step.shot;
      EXPECT_TRUE(plat::testing::SavePng(path));
      std::printf("screenshot %s\n", path.c_str());
    }
    if (step.click)
      ::PostMessageW(top, WM_COMMAND, MAKEWPARAM(step.click, BN_CLICKED), (LPARAM)::GetDlgItem(top, step.click));
    s->done.push_back(step.caption);
    s->taken.push_back(step);
    s->steps.pop_front();
  }
  std::shared_ptr<State> state_;
  UINT_PTR timer_ = 0;
};
