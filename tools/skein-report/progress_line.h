#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

#include "skein-report/html_text.h"

namespace skein::report {

// "reading hour logs, 1,200 of 8,760 (13 %)" on a terminal, redrawn in place at most every
// `every`, from the first `every` on (a small tree is read before it shows), and wiped at the end.
class ProgressLine {
 public:
  ProgressLine(std::ostream& errors, std::chrono::milliseconds every)
      : errors_(errors), every_(every), next_(Clock::now() + every) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Wipe(); }

  // `what` names the tree being read when there are several.
  void Show(std::size_t done, std::size_t total, const std::string& what = {}) {
    const auto now = Clock::now();
    if (now < next_) return;
    next_ = now + every_;
    const std::string line = "skein-report: reading " + what + "hour logs, " +
                             Grouped(static_cast<std::int64_t>(done)) + " of " +
                             Grouped(static_cast<std::int64_t>(total)) + " (" +
                             std::to_string(total > 0 ? done * 100 / total : 100) + " %)";
    Wipe();
    errors_ << '\r' << line << std::flush;
    width_ = line.size();
  }

  void Wipe() {
    if (width_ == 0) return;
    errors_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
    width_ = 0;
  }

 private:
  using Clock = std::chrono::steady_clock;

  std::ostream& errors_;
  std::chrono::milliseconds every_;
  Clock::time_point next_;
  std::size_t width_ = 0;  // of the line shown, 0 while none is
};

}  // namespace skein::report
