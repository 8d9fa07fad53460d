// The macro editor `macrow`: the modal window in which a key is given a macro
// from the list, and the holder of the macro list that keys look codes up in.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdint>

#include "keys/macrolist.h"
#include "keys/macrolookup.h"
#include "keys/macrosink.h"

namespace kx90 {

class config;
class screens;

class macrow : public QDialog, public macrosink, public macrolookup {
 public:
  static constexpr int kColumns = 6;
  // Where the window stands until the settings say otherwise.
  static constexpr int kDesignLeft = 100;
  static constexpr int kDesignTop = 100;

  // Created hidden, with its position restored and its list built.
  macrow(config& settings, const screens& screenset, QWidget* parent = nullptr);

  void Add2class(const std::string& line, int32_t group) override;
  void Setgroup();
  void Setindex(int32_t code);
  // Shows the window modally; okflag and keytag hold the result.
  void edit();

  std::string getcaption(int32_t code) const override { return macrolist_.getcaption(code); }
  std::string getcolor(int32_t code) const override { return macrolist_.getcolor(code); }

  const macrolist& macros() const { return macrolist_; }
  QTreeWidget* list() const { return list_; }
  QPushButton* okbutton() const { return ok_; }
  QPushButton* cancelbutton() const { return cancel_; }

  bool okflag = false;
  int32_t grouptype = 0;
  int32_t keytag = 0;

  void Event_Open();
  void Event_Moved();
  void OK_Action();
  void Cancel_Action();

 protected:
  void moveEvent(QMoveEvent* event) override;
  // Escape and a close request from the desktop count as "Cancel".
  void reject() override { Cancel_Action(); }

 private:
  void list_Open();
  void selectionchanged();

  config& settings_;
  const screens& screens_;
  macrolist macrolist_;
  QTreeWidget* list_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace kx90
