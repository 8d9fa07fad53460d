// Test doubles for the file dialog and screen seams.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/filedialogs.h"
#include "platform/screens.h"

namespace kx90::testing {

// Answers each dialog with the next queued path; an empty queue or a
// queued nullopt is a cancel. Every request is kept for inspection.
class scripteddialogs : public filedialogs {
 public:
  std::deque<std::optional<std::filesystem::path>> answers;
  std::vector<filerequest> opened;
  std::vector<filerequest> saved;
  std::filesystem::path docs = "/nonexistent-documents";

  std::optional<std::filesystem::path> openfile(const filerequest& r) override {
    opened.push_back(r);
    return next();
  }
  std::optional<std::filesystem::path> savefile(const filerequest& r) override {
    saved.push_back(r);
    return next();
  }
  std::filesystem::path documents() const override { return docs; }

 private:
  std::optional<std::filesystem::path> next() {
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

class fixedscreens : public screens {
 public:
  int screencount = 1;
  int top = 22;
  int count() const override { return screencount; }
  screenrect area{0, 22, 1920, 1178};
  int usabletop() const override { return top; }
  screenrect usablearea(int, int) const override { return area; }
  bool placeable = true;
  bool canplace() const override { return placeable; }
};

}  // namespace kx90::testing
