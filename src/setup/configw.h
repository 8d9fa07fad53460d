// The setup window `Configw`: the unit's settings of one category at a time
// as five menus over the category's list from the setup definitions file; a
// change is stored in the configuration block copy and sent at once.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "setup/cbmenu.h"
#include "setup/setupvalues.h"
#include "widgets/cbkey.h"

namespace kx90 {

class config;
class macrosink;
class messageboxes;
class q9sr;
class screens;

class Configw : public QDialog {
 public:
  static constexpr int kWidth = 748;
  static constexpr int kHeight = 397;
  // Where the window stands until the settings say otherwise.
  static constexpr int kDesignLeft = 100;
  static constexpr int kDesignTop = 100;

  // Created hidden and opened at once (Event_Open). macros: where load hands
  // the macro lines of the definitions file.
  Configw(q9sr& sr, config& settings, messageboxes& boxes, const screens& screenset,
          macrosink& macros, QWidget* parent = nullptr);

  int32_t sumode = 0;
  bool updmenu = true;
  bool fvisible = false;
  std::vector<std::string> unitarray;
  std::vector<std::string> ifacearray;
  std::vector<std::string> tcarray;
  // Where load looks for the definitions file: the program's own folder.
  std::filesystem::path programfolder;
  // Where a change that no port took is told.
  std::function<void(const std::string&)> tell;

  void load();
  void init();
  void Setvisible(bool visible);
  void Togvisible() { Setvisible(!fvisible); }
  void showconfig(bool visible);
  void Update();
  void updlit();
  void Menuwrite();
  void menuwrite1(const std::vector<std::string>& list);
  void Resize();
  void Refreshall();
  uint8_t getvalue(uint8_t offset) const;
  void setvalue(uint8_t offset, uint8_t value);
  static std::string geterrorcaption(int32_t number);

  // Event handlers.
  void Event_Open();
  void Event_Moved();
  void cbk_action(int index);
  void cmb_xopen(int index);
  uint8_t cmb_getvalue(int index, uint8_t offset);
  void cmb_setvalue(int index, uint8_t offset, uint8_t value);
  void ScrollBar1_ValueChanged();
  void kok_Action();
  void Event_MouseWheel(int steps);

  cbkey* cbk(int i) const { return cbk_.at(i); }
  cbmenu* cmb(int i) const { return cmb_.at(i); }
  QScrollBar* ScrollBar1() const { return ScrollBar1_; }
  QPushButton* kok() const { return kok_; }
  QLabel* Lversion() const { return Lversion_; }

 protected:
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // An arrow that a category key or a menu did not take: the focus moves to
  // the next category, menu or line of the list. False when it leads nowhere.
  bool arrow(int key);
  bool arrowfrommenu(int menu, int key);
  const std::vector<std::string>& categorylist() const;
  void growforfont();

  q9sr& sr_;
  config& settings_;
  messageboxes& boxes_;
  const screens& screens_;
  macrosink& macros_;
  std::array<cbkey*, setupvalues::kCategories> cbk_{};
  std::array<cbmenu*, setupvalues::kMenus> cmb_{};
  QScrollBar* ScrollBar1_;
  QPushButton* kok_;
  QLabel* Lversion_;
  // Eighths of a degree turned by the wheel and not yet a whole step.
  int wheelrest_ = 0;
};

}  // namespace kx90
