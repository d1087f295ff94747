// A player's hand on the swing gauge: taps at the screen point when the running gauge meets
// each rule in turn, watched once per driven millisecond.
#pragma once

#include <functional>
#include <vector>

#include "platform/testing.h"
#include "round/swing.h"

namespace swingtest {

using TapRule = std::function<bool(int state, float angle, float zero)>;

class Tapper {
 public:
  void Start(std::vector<TapRule> rules, int x = 150, int y = 90) {
    rules_ = std::move(rules);
    next_ = 0;
    x_ = x, y_ = y;
    ++generation_;
    Watch(generation_);
  }
  void Stop() { ++generation_; }
  size_t done() const { return next_; }

 private:
  void Watch(int generation) {
    if (generation != generation_ || next_ >= rules_.size()) return;
    float angle = 0.0f, zero = 0.0f;
    const int state = SwingGaugeState(&angle, &zero);
    if (rules_[next_](state, angle, zero)) {
      plat::testing::Tap(x_, y_);
      ++next_;
    }
    plat::testing::After(1, [this, generation] { Watch(generation); });
  }
  std::vector<TapRule> rules_;
  size_t next_ = 0;
  int x_ = 150, y_ = 90;
  int generation_ = 0;
};

// Rules of a good swing: power at `power` degrees, the third tap inside the sweet zone.
inline TapRule PowerAt(float degrees) {
  return [degrees](int s, float a, float) { return s == 1 && a >= degrees; };
}
inline TapRule SweetSpot() {
  return [](int s, float a, float z) { return s == 4 && a < z + 8.0f; };
}

}  // namespace swingtest
