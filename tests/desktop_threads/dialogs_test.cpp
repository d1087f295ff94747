// Workers and their modal dialogs: a worker that ends its dialog, and a
// dialog that waits for a worker which keeps sending it messages.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/desktop/desktop.h"
#include "platform/testing.h"

namespace {

constexpr UINT WM_PROGRESS = WM_APP + 1;
constexpr int kStatus = 1002;

struct WorkerRun {
  HANDLE done = nullptr;        // set by the worker last
  HANDLE hwndReady = nullptr;   // the worker may talk to the dialog
  HWND dlg = nullptr;
  LONG cancel = 0;              // written by the dialog, read by the worker
  DWORD uiThread = 0;
  std::atomic<int> progress{0};  // progress messages the dialog handled
  std::atomic<int> offThread{0};  // dialog messages handled on another thread
  int blocks = 0;
  bool waitInDestroy = false;
};

// The worker of the synchronisation: progress by SendMessage and a status
// text, then it ends the dialog and signals last.
DWORD EndingWorker(LPVOID p) {
  WorkerRun* r = static_cast<WorkerRun*>(p);
  WaitForSingleObject(r->hwndReady, INFINITE);
  for (int i = 0; i < r->blocks; ++i) {
    Sleep(50);  // the driven clock in tests
    SendMessageW(r->dlg, WM_PROGRESS, i, 0);
    char text[64];
    wsprintfA(text, "downloading caf\xE9.crs(%d%%)", (i + 1) * 100 / r->blocks);
    SetDlgItemTextA(r->dlg, kStatus, text);
  }
  EndDialog(r->dlg, 1000);
  SetEvent(r->done);
  return 0;
}

// The worker of the update: sends progress until it sees the cancel flag.
DWORD CancelledWorker(LPVOID p) {
  WorkerRun* r = static_cast<WorkerRun*>(p);
  WaitForSingleObject(r->hwndReady, INFINITE);
  while (!InterlockedCompareExchange(&r->cancel, 0, 0)) {
    SendMessageW(r->dlg, WM_PROGRESS, 0, 0);
    Sleep(20);
  }
  SendMessageW(r->dlg, WM_PROGRESS, 0, 0);  // one more while the dialog waits for it
  SetEvent(r->done);
  return 0;
}

INT_PTR CALLBACK DlgProc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  WorkerRun* r = reinterpret_cast<WorkerRun*>(GetWindowLongW(dlg, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    SetWindowLongW(dlg, DWLP_USER, lp);
    r = reinterpret_cast<WorkerRun*>(lp);
    r->dlg = dlg;
    SetEvent(r->hwndReady);
    return TRUE;
  }
  if (!r) return FALSE;
  if (GetCurrentThreadId() != r->uiThread) r->offThread++;
  if (msg == WM_PROGRESS) {
    if (++r->progress == 3 && r->waitInDestroy) {
      InterlockedExchange(&r->cancel, 1);
      EndDialog(dlg, IDCANCEL);
    }
    return TRUE;
  }
  if (msg == WM_DESTROY && r->waitInDestroy) {
    // Waits for the worker, which is still sending: its messages are served.
    EXPECT_EQ(WaitHandlingSentMessages(1, &r->done, INFINITE), WAIT_OBJECT_0);
    return TRUE;
  }
  return FALSE;
}

INT_PTR RunDialog(WorkerRun* r, LPTHREAD_START_ROUTINE worker) {
  plat::ui::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 187, 48, u"Sync");
  t.AddItem(WS_CHILD | WS_VISIBLE, 0, 4, 20, 170, 10, kStatus, DLG_ATOM_STATIC, u"Syncronize device...");
  r->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  r->hwndReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  r->uiThread = GetCurrentThreadId();
  HANDLE th = CreateThread(nullptr, 0, worker, r, 0, nullptr);
  INT_PTR result = DialogBoxIndirectParamW(nullptr, t.Get(), nullptr, DlgProc, (LPARAM)r);
  EXPECT_EQ(WaitForSingleObject(th, INFINITE), WAIT_OBJECT_0);
  CloseHandle(th);
  CloseHandle(r->done);
  CloseHandle(r->hwndReady);
  return result;
}

}  // namespace

TEST(WorkerDialogs, WorkerEndsItsDialogOnTheDialogsThread) {
  plat::testing::Begin();
  WorkerRun r;
  r.blocks = 5;
  EXPECT_EQ(RunDialog(&r, EndingWorker), 1000);
  EXPECT_EQ(r.progress, 5);
  EXPECT_EQ(r.offThread, 0);
  EXPECT_GE(plat::testing::Now(), 250u);  // five blocks of 50 ms on the driven clock
  EXPECT_EQ(r.dlg == nullptr || !IsWindow(r.dlg), true);
}

TEST(WorkerDialogs, DialogWaitingForItsWorkerServesItsMessages) {
  plat::testing::Begin();
  WorkerRun r;
  r.waitInDestroy = true;
  EXPECT_EQ(RunDialog(&r, CancelledWorker), IDCANCEL);
  EXPECT_GE(r.progress, 4);  // the last one arrived while the dialog waited
  EXPECT_EQ(r.offThread, 0);
  EXPECT_FALSE(IsWindow(r.dlg));
}

TEST(WorkerDialogs, TheWaitEndsOnItsObjectOrTimeOut) {
  plat::testing::Begin();
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitHandlingSentMessages(1, &ev, 300), WAIT_TIMEOUT);
  EXPECT_EQ(plat::testing::Now(), 300u);
  SetEvent(ev);
  EXPECT_EQ(WaitHandlingSentMessages(1, &ev, INFINITE), WAIT_OBJECT_0);
  // A posted message is left for the loop; MsgWaitForMultipleObjects reports it.
  ResetEvent(ev);
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 100, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_APP));
  CloseHandle(ev);
}
