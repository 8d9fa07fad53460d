// The router of keyboard reports and the panel keys' actions.
#include "shell/router.h"

#include "keys/macrow.h"
#include "panel/main.h"
#include "prefs/prefw.h"

namespace kx90 {

router::router(main& panel, prefw& prefs) : panel_(panel), prefs_(prefs) {}

void router::UpdLED() {
  panel_.controller().UpdLED();
}

bool router::lcddata(int line, const std::string& text) {
  return panel_.controller().lcddata(line, text);
}

int router::macrokeycount() const {
  return panel_.macrokeycount();
}

void router::settag(int idx, int32_t code) {
  if (auto* k = panel_.macrokey(idx)) k->settag(code);
}

// Revision bytes are raw; Latin-1 shows each byte as one character.
void router::pcbrev(const std::string& text) {
  prefs_.pcbrev()->setText(QString::fromLatin1(text));
}

void router::corerev(const std::string& text) {
  prefs_.corerev()->setText(QString::fromLatin1(text));
}

void router::mainrev(const std::string& text) {
  prefs_.mainrev()->setText(QString::fromLatin1(text));
}

void router::rxdatarq() {
  prefs_.rxdatarq();
}

void keyactions::action(macrok& k) {
  if (k.Name == "numbk") {
    panel_.controller().numbk_action(k.Index);
  } else {
    panel_.controller().macrokey_action(k.Index);
  }
}

bool keyactions::Macrolocked() {
  return panel_.controller().Macrolocked();
}

std::optional<int32_t> keyactions::openeditor(macrok& key) {
  editor_.Setindex(key.tag);
  editor_.edit();
  if (!editor_.okflag) return std::nullopt;
  return editor_.keytag;
}

// Only the macro keys are the key table the controller writes and reads back.
void keyactions::writekey(macrok& key) {
  if (key.Name == "numbk") return macrokowner::writekey(key);
  panel_.controller().Writekey(key.Index);
}

}  // namespace kx90
