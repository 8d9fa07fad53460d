// Where what the keyboard reports goes, and what the panel's keys do: the
// dispatcher hands LEDs and display lines to the panel's controller, key records to the key table
// on the panel, revisions and chunk requests to the preferences and the firmware download; a key's
// press, lock question and editor go to the controller and the macro editor.
#pragma once

#include <functional>
#include <optional>

#include "link/parseq9.h"
#include "link/roads.h"
#include "panel/macrok.h"

namespace kx90 {

class main;
class prefw;
class macrow;

class router : public q9consumer {
 public:
  router(main& panel, prefw& prefs);

  void UpdLED() override;
  bool lcddata(int line, const std::string& text) override;
  int macrokeycount() const override;
  void settag(int idx, int32_t code) override;
  void pcbrev(const std::string& text) override;
  void corerev(const std::string& text) override;
  void mainrev(const std::string& text) override;
  void rxdatarq() override;

 private:
  main& panel_;
  prefw& prefs_;
};

// What a click on a panel key does beyond the key itself.
class keyactions : public macrokowner {
 public:
  keyactions(main& panel, macrow& editor) : panel_(panel), editor_(editor) {}

  void action(macrok& key) override;
  bool Macrolocked() override;
  std::optional<int32_t> openeditor(macrok& key) override;
  // Through the panel's controller, which reads the key back.
  void writekey(macrok& key) override;

 private:
  main& panel_;
  macrow& editor_;
};

}  // namespace kx90
