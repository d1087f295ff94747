// Threads, events, critical sections, waits and the tick clock. Every wait goes
// through one scheduler so that the driven clock can tell when the program is
// idle (rules in platform/base/clock.h).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/internal.h"

namespace plat::detail {
namespace {

// Implements Win32 threads, events and critical sections as waitable objects that share one lock,
// one condition variable and one list of pending waits. A wait first tries to take its objects;
// failing that, it queues a record and sleeps until a state change marks the record done. Code
// that makes an object ready must call Dispatch under the lock, which takes the objects on the
// waiters' behalf. On the driven clock, a count of running threads is kept, and when it reaches
// zero, time jumps to the nearest deadline. On the other clock, waits time out by the steady
// clock.
struct Waitable {
  virtual ~Waitable() = default;
  virtual bool Ready(DWORD tid) const = 0;
  virtual void Take(DWORD tid) { (void)tid; }
};

struct EventObj : KernelObject, Waitable {
  EventObj(bool manual, bool initial) : KernelObject(Kind::Event), manual(manual), signaled(initial) {}
  bool Ready(DWORD) const override { return signaled; }
  // An auto-reset event is cleared by the wait that takes it, so one signal releases one wait. A
  // manual one stays set until ResetEvent.
  void Take(DWORD) override {
    if (!manual) signaled = false;
  }
  bool manual;
  bool signaled;
};

// Once finished is set it stays set, and Take is the empty default, so any number of waits on an
// ended thread succeed.
struct ThreadObj : KernelObject, Waitable {
  ThreadObj() : KernelObject(Kind::Thread) {}
  bool Ready(DWORD) const override { return finished; }
  DWORD id = 0;
  bool suspended = false;
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
};

struct CsImpl : Waitable {
  // The owner may enter again, which makes the section recursive. Owner 0 means free, so no thread
  // may have id 0.
  bool Ready(DWORD tid) const override { return owner == 0 || owner == tid; }
  void Take(DWORD tid) override {
    owner = tid;
    ++depth;
  }
  DWORD owner = 0;
  int depth = 0;
};

// Lives on the waiting thread's stack while the scheduler's list points to it, so it must leave
// the list before Wait returns.
struct WaitRecord {
  std::vector<Waitable*> objs;
  bool all = false;
  bool timed = false;
  uint64_t deadline = 0;  // driven ms
  DWORD tid = 0;
  // Records whether this wait lowered the active count, so that Finish gives back exactly what was
  // taken.
  bool counted = false;
  bool done = false;
  DWORD result = WAIT_TIMEOUT;
};

struct Sched {
  // Guards every field here and also the state inside events, threads and critical sections.
  std::mutex mu;
  std::condition_variable cv;
  bool driven = false;
  uint64_t now = 0;  // driven clock, ms
  int active = 1;    // counted threads not blocked in a wait; the main thread is one
  std::list<WaitRecord*> waiters;
  // Weak, so a name does not keep its event alive; an expired entry counts as absent.
  std::map<std::u16string, std::weak_ptr<EventObj>> namedEvents;
};

Sched& S() {
  static Sched* s = new Sched;  // never destroyed: detached threads may outlive main
  return *s;
}

thread_local bool t_counted = false;
thread_local DWORD t_id = 0;
std::atomic<DWORD> g_nextThreadId{0x104};

// On Linux the main thread's id equals the process id. It counts without being attached because
// active starts at 1.
bool IsCounted() { return t_counted || gettid() == getpid(); }

bool TrySatisfy(WaitRecord& r) {
  // A wait without objects is a sleep and can end only by its time-out.
  if (r.objs.empty()) return false;
  if (r.all) {
    // All objects are checked before one is taken. Otherwise a wait that still lacks one object
    // would already have consumed an auto-reset event.
    for (auto* o : r.objs)
      if (!o->Ready(r.tid)) return false;
    for (auto* o : r.objs) o->Take(r.tid);
    r.result = WAIT_OBJECT_0;
    return true;
  }
  // The lowest ready index wins, and only that object is taken; the others keep their signal.
  for (size_t i = 0; i < r.objs.size(); ++i) {
    if (r.objs[i]->Ready(r.tid)) {
      r.objs[i]->Take(r.tid);
      r.result = WAIT_OBJECT_0 + DWORD(i);
      return true;
    }
  }
  return false;
}

void Finish(Sched& s, WaitRecord& r) {
  r.done = true;
  // The count goes up here, under the lock, not when the waiter wakes. In between, the clock would
  // otherwise see an idle program and jump again.
  if (r.counted) ++s.active;
}

// Ends every pending wait that can end now. Called under the lock after any change.
void Dispatch(Sched& s) {
  bool any = false;
  for (auto it = s.waiters.begin(); it != s.waiters.end();) {
    WaitRecord& r = **it;
    // Objects are tried before the deadline, so a wait that gets both at once succeeds. Waits are
    // served in list order and each take applies at once, so an auto-reset event goes to the
    // earliest wait able to use it.
    bool end = TrySatisfy(r);
    if (!end && s.driven && r.timed && s.now >= r.deadline) {
      r.result = WAIT_TIMEOUT;
      end = true;
    }
    if (end) {
      Finish(s, r);
      it = s.waiters.erase(it);
      any = true;
    } else {
      ++it;
    }
  }
  // All waits share one condition variable, so every sleeper is woken and checks its own record.
  if (any) s.cv.notify_all();
}

// Driven clock: when no counted thread runs, time jumps to the next time-out.
void JumpIfIdle(Sched& s) {
  // Repeats because the wait that ended may belong to an uncounted thread, which leaves the count
  // at zero. Each pass ends at least the wait whose deadline was reached. With now at 100 and
  // deadlines 130 and 150, the first jump goes to 130.
  while (s.driven && s.active <= 0) {
    bool found = false;
    uint64_t next = 0;
    for (auto* r : s.waiters) {
      if (r->timed && (!found || r->deadline < next)) {
        next = r->deadline;
        found = true;
      }
    }
    // Without a timed wait there is nothing to jump to; time stands still until another thread
    // changes something.
    if (!found) return;
    if (next > s.now) s.now = next;
    Dispatch(s);
  }
}

DWORD Wait(std::vector<Waitable*> objs, bool all, DWORD ms) {
  Sched& s = S();
  std::unique_lock lock(s.mu);
  WaitRecord r;
  r.objs = std::move(objs);
  r.all = all;
  r.tid = GetCurrentThreadId();
  // An object that is ready is taken without queuing, even with ms 0, and the active count is not
  // touched.
  if (TrySatisfy(r)) return r.result;
  if (ms == 0) return WAIT_TIMEOUT;
  r.timed = ms != INFINITE;
  r.counted = IsCounted();
  // Must come before JumpIfIdle, and the record must be in the list by then, so that this thread's
  // own deadline can be the next jump.
  if (r.counted) --s.active;
  s.waiters.push_back(&r);
  if (s.driven) {
    r.deadline = s.now + ms;
    // This may already finish r; the predicate then lets the wait below return at once.
    JumpIfIdle(s);
    s.cv.wait(lock, [&] { return r.done; });
    return r.result;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Wake-ups may be meant for other waits or be spurious, so only done ends the loop.
  while (!r.done) {
    if (!r.timed) {
      s.cv.wait(lock);
    } else if (s.cv.wait_until(lock, until) == std::cv_status::timeout && !r.done) {
      s.waiters.remove(&r);
      r.result = WAIT_TIMEOUT;
      Finish(s, r);
    }
  }
  return r.result;
}

Waitable* AsWaitable(const std::shared_ptr<KernelObject>& obj) {
  if (!obj) return nullptr;
  // The cast must go through the concrete type: KernelObject and Waitable are separate bases at
  // different addresses within the object.
  if (obj->kind == KernelObject::Kind::Event) return static_cast<EventObj*>(obj.get());
  if (obj->kind == KernelObject::Kind::Thread) return static_cast<ThreadObj*>(obj.get());
  return nullptr;
}

}  // namespace
}  // namespace plat::detail

using namespace plat::detail;

// ---------------------------------------------------------------------------
// Clock.

namespace plat::clock {
bool IsDriven() {
  Sched& s = S();
  std::lock_guard lock(s.mu);
  return s.driven;
}
void SetDriven(bool driven) {
  Sched& s = S();
  std::lock_guard lock(s.mu);
  // Timed waits begun on the other clock end now, as timed out.
  for (auto it = s.waiters.begin(); it != s.waiters.end();) {
    if ((*it)->timed) {
      (*it)->result = WAIT_TIMEOUT;
      Finish(s, **it);
      it = s.waiters.erase(it);
    } else {
      ++it;
    }
  }
  s.cv.notify_all();
  // Changed only after the old timed waits are out of the list, since their deadlines mean nothing
  // on the other clock. Untimed waits remain and still end through Dispatch.
  s.driven = driven;
  s.now = 0;
}
DWORD Now() {
  Sched& s = S();
  {
    std::lock_guard lock(s.mu);
    if (s.driven) return DWORD(s.now);
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The millisecond count is cut to 32 bits and wraps after about 49.7 days.
  return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}
void AttachThread() {
  // Makes a repeated call harmless, and a call from the main thread too; counting either twice
  // would keep the program from ever looking idle.
  if (IsCounted()) return;
  Sched& s = S();
  std::lock_guard lock(s.mu);
  t_counted = true;
  ++s.active;
}
void DetachThread() {
  if (!t_counted || gettid() == getpid()) return;
  Sched& s = S();
  std::lock_guard lock(s.mu);
  t_counted = false;
  --s.active;
  // This may have been the last running thread, so the remaining sleepers may now be due for a
  // jump.
  JumpIfIdle(s);
}
void Advance(DWORD ms) {
  Sched& s = S();
  std::lock_guard lock(s.mu);
  if (!s.driven) return;
  // Time moves in a single step, and every wait whose deadline was passed ends together in the one
  // Dispatch.
  s.now += ms;
  Dispatch(s);
}
}  // namespace plat::clock

DWORD GetTickCount() {
  Sched& s = S();
  {
    std::lock_guard lock(s.mu);
    if (s.driven) {
      DWORD v = DWORD(s.now);
      s.now += 1;  // a poll moves the driven clock so that busy-waits end
      Dispatch(s);
      return v;
    }
  }
  // Reached only after the block above has released the lock, which Now takes again.
  return plat::clock::Now();
}

void Sleep(DWORD ms) {
  // Only yields; the driven clock does not move.
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  Wait({}, false, ms);
}

// ---------------------------------------------------------------------------
// Last error, per thread.

namespace {
thread_local DWORD t_lastError = 0;
}
DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

// ---------------------------------------------------------------------------
// Threads.

DWORD GetCurrentThreadId() {
  if (!t_id) t_id = g_nextThreadId.fetch_add(4);
  return t_id;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, LPDWORD threadId) {
  (void)sa;
  (void)stack;
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto t = std::make_shared<ThreadObj>();
  // Chosen by the creator so that it can be returned at once; the new thread adopts it as its own
  // id before start runs.
  t->id = g_nextThreadId.fetch_add(4);
  t->suspended = (flags & CREATE_SUSPENDED) != 0;
  Sched& s = S();
  {
    std::lock_guard lock(s.mu);
    // Counted before the thread exists, so the clock cannot jump between its creation and its
    // first step. A suspended thread is counted by ResumeThread instead.
    if (!t->suspended) ++s.active;
  }
  try {
    // The thread holds its own reference to t, so the object outlives a handle closed early.
    std::thread([t, start, param] {
      t_counted = true;
      t_id = t->id;
      Sched& s = S();
      {
        std::unique_lock lock(s.mu);
        s.cv.wait(lock, [&] { return !t->suspended; });
      }
      DWORD rc = start(param);
      std::lock_guard lock(s.mu);
      t->finished = true;
      t->exitCode = rc;
      // Lowered first, then Dispatch lets threads waiting for this one count as running again, and
      // only then is idleness tested. Testing before Dispatch could move time although a waiter
      // was ready.
      --s.active;
      Dispatch(s);
      JumpIfIdle(s);
      s.cv.notify_all();
    }).detach();
  } catch (...) {
    std::lock_guard lock(s.mu);
    // Takes back the count added above, since no thread will run to lower it.
    if (!t->suspended) --s.active;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = t->id;
  return AddHandle(t);
}

DWORD ResumeThread(HANDLE thread) {
  auto t = LookupAs<ThreadObj>(thread, KernelObject::Kind::Thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return DWORD(-1);
  }
  Sched& s = S();
  std::lock_guard lock(s.mu);
  // Returns the previous suspend count, which is 0 or 1 here because suspension is a flag.
  // Resuming a running thread changes nothing.
  if (!t->suspended) return 0;
  t->suspended = false;
  ++s.active;
  s.cv.notify_all();
  return 1;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD code) {
  auto t = LookupAs<ThreadObj>(thread, KernelObject::Kind::Thread);
  if (!t || !code) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Sched& s = S();
  std::lock_guard lock(s.mu);
  *code = t->exitCode;
  return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  (void)priority;
  if (!LookupAs<ThreadObj>(thread, KernelObject::Kind::Thread)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Events.

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  (void)sa;
  if (name && wcslen(name) >= MAX_PATH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Sched& s = S();
  std::lock_guard lock(s.mu);
  if (name && *name) {
    std::u16string key = Fold(name);
    // For a new name the index creates an empty entry, whose lock gives null, and the new event is
    // stored below. For a live event the reset mode and initial state passed in are ignored.
    if (auto existing = s.namedEvents[key].lock()) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return AddHandle(existing);
    }
    auto ev = std::make_shared<EventObj>(manualReset != FALSE, initialState != FALSE);
    s.namedEvents[key] = ev;
    SetLastError(NO_ERROR);
    return AddHandle(ev);
  }
  SetLastError(NO_ERROR);
  return AddHandle(std::make_shared<EventObj>(manualReset != FALSE, initialState != FALSE));
}

HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name) {
  (void)access;
  (void)inherit;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Sched& s = S();
  std::lock_guard lock(s.mu);
  auto it = s.namedEvents.find(Fold(name));
  std::shared_ptr<EventObj> ev = it == s.namedEvents.end() ? nullptr : it->second.lock();
  if (!ev) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return AddHandle(ev);
}

static BOOL SetEventState(HANDLE ev, bool state) {
  auto e = LookupAs<EventObj>(ev, KernelObject::Kind::Event);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Sched& s = S();
  std::lock_guard lock(s.mu);
  e->signaled = state;
  // Clearing an event cannot end a wait, so only setting it needs Dispatch.
  if (state) Dispatch(s);
  return TRUE;
}

BOOL SetEvent(HANDLE ev) { return SetEventState(ev, true); }
BOOL ResetEvent(HANDLE ev) { return SetEventState(ev, false); }

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms) {
  if (count == 0 || count > 64 || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KernelObject>> keep;  // alive for the whole wait
  std::vector<Waitable*> objs;
  for (DWORD i = 0; i < count; ++i) {
    auto obj = LookupHandle(handles[i]);
    Waitable* w = AsWaitable(obj);
    if (!w) {
      // One bad handle fails the call before the wait begins, so no object has been taken.
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    keep.push_back(obj);
    objs.push_back(w);
  }
  return Wait(std::move(objs), waitAll != FALSE, ms);
}

// ---------------------------------------------------------------------------
// Critical sections (recursive, as on the platform).

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs) cs->impl = new CsImpl;
}
// No thread may still be waiting on the section, because pending waits hold a raw pointer to the
// object deleted here.
void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs || !cs->impl) return;
  delete static_cast<CsImpl*>(cs->impl);
  cs->impl = nullptr;
}
void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs || !cs->impl) return;
  // Going through Wait makes a thread blocked on a section count as idle. A free section, or one
  // this thread already owns, is taken without queuing.
  Wait({static_cast<CsImpl*>(cs->impl)}, false, INFINITE);
}
void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs || !cs->impl) return;
  auto* c = static_cast<CsImpl*>(cs->impl);
  Sched& s = S();
  std::lock_guard lock(s.mu);
  if (c->owner != GetCurrentThreadId() || c->depth == 0) return;
  // Only the outermost leave frees the section: after two enters the first leave brings depth to
  // 1. The owner is cleared before Dispatch, which can then hand the section straight to the first
  // waiter.
  if (--c->depth == 0) {
    c->owner = 0;
    Dispatch(s);
  }
}

LONG InterlockedIncrement(LONG volatile* v) { return __atomic_add_fetch(v, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* v) { return __atomic_sub_fetch(v, 1, __ATOMIC_SEQ_CST); }
// Returns the old value, as does the exchange-add below, while increment and decrement return the
// new one.
LONG InterlockedExchange(LONG volatile* v, LONG value) { return __atomic_exchange_n(v, value, __ATOMIC_SEQ_CST); }
LONG InterlockedExchangeAdd(LONG volatile* v, LONG value) { return __atomic_fetch_add(v, value, __ATOMIC_SEQ_CST); }
LONG InterlockedCompareExchange(LONG volatile* v, LONG exchange, LONG comparand) {
  // On a mismatch the builtin stores the current value in comparand; on a match comparand already
  // equals it. Either way the old value is returned.
  __atomic_compare_exchange_n(v, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
