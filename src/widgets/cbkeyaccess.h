// The caption key as a screen reader sees it: named by its caption, lit as
// its checked state, pressed by its action exactly as a click presses it.
#pragma once

#include <QAccessibleWidget>

namespace kx90 {

class cbkey;

class cbkeyaccessible : public QAccessibleWidget {
 public:
  // tab: one of a group where the lit key is the chosen page (the setup window's
  // categories); otherwise a toggle that a press lights or darkens.
  cbkeyaccessible(cbkey* key, bool tab);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  // QAccessibleWidget is its own action interface.
  QStringList actionNames() const override;
  void doAction(const QString& name) override;

 private:
  cbkey* key() const;

  bool tab_;
};

// Tells a screen reader that the key's lit state changed.
void announcelit(cbkey& key);

}  // namespace kx90
