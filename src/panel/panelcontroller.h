// The panel controller: the one timer that paces every frame sent to the
// keyboard, the bulk transfers it runs, and the mirroring of the keyboard's
// LEDs and display text onto the panel. Free of Qt; the main window supplies
// the timer and the controls through panelhost.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/q9sr.h"
#include "link/transfer.h"
#include "platform/messageboxes.h"

namespace kx90 {

// What the controller draws on: the panel's keys, display cells and the
// label naming the last clicked key.
class panelhost {
 public:
  virtual ~panelhost() = default;
  // Macro keys on the panel; the controller asks only for 0 <= macrokey < count.
  virtual int macrokeycount() const = 0;
  virtual void setlit(int macrokey, bool lit) = 0;
  // The key sends its own command code (03 B1 01 index code).
  virtual void write2kx90(int macrokey) = 0;
  // Display cells on the panel; the controller asks only for 0 <= cell < count.
  virtual int linecount() const = 0;
  virtual void setline(int cell, const std::string& text) = 0;
  // The label naming the last clicked key.
  virtual void setLkey(const std::string& caption) = 0;
};

class panelcontroller {
 public:
  // Transfer modes of the timer.
  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kWriteKeys = 1;
  static constexpr int32_t kReadKeys = 2;
  static constexpr int32_t kConfigBlock0 = 3;
  static constexpr int32_t kConfigBlock3 = 6;
  static constexpr int32_t kRevisions = 7;
  // Reads back keys just written, so the user learns what the keyboard holds.
  static constexpr int32_t kCheckKeys = 8;

  // The macro-lock byte in configuration block 0.
  static constexpr int kLockByte = 16;

  panelcontroller(q9sr& sr, panelhost& host, messageboxes& boxes)
      : sr_(sr), host_(host), boxes_(boxes) {}

  // One tick: exactly one frame, or none, depending on tmode.
  void Timer1_Action();
  // The running transfer as the status line shows it.
  transferstate transfer() const;

  // Each starts its transfer from the beginning, abandoning any running one.
  // A key read or write asked for with no port open does not start; it says so.
  void Readkeys();
  void Writekeys();
  void Readconfig();
  // The one key the macro editor gave a code: written at once, then read
  // back once no other transfer runs, unless the running write's check
  // covers it. With no port the panel keeps the code as an unwritten key,
  // and says so.
  void Writekey(int key);
  // A key read is under way, a check included: its replies replace the
  // panel's keys as they come.
  bool readingkeys() const { return tmode == kReadKeys || tmode == kCheckKeys; }
  // The read that follows a port's opening; it leaves alone a key table
  // that was loaded and not yet written, which the keyboard does not hold.
  void Readkeysonconnect();
  // The port went away: the running transfer ends where it stood, rather
  // than go on into nothing and seem to have run to its end.
  void portlost();
  // Asks for the keyboard's revisions on the next tick, or once a running
  // transfer has finished: cutting a key write short would leave the
  // keyboard with half a table.
  void Readrevisions();

  void UpdLED();
  // False when the text display has no cell for the line: the frame that
  // carried it is then not listed.
  bool lcddata(int line, const std::string& text);

  void macrokey_action(int index);
  void numbk_action(int index);

  // True, after telling the user why, when the key table may not be written.
  bool Macrolocked();
  // With no port the copy still changes as asked, and the user is told
  // that the keyboard was not.
  void lockmacros(bool lock);

  // The graphic displays' time-code cell: "ab:cd:ef:gh" from "abcdefgh",
  // always ending with the text's last two characters.
  static std::string timecode(const std::string& text);

  int32_t tmode = kIdle;
  int32_t tindex = 0;
  int32_t kmax = 23;
  bool ftft = false;
  // The panel's keys came from a key file and have not been written since.
  bool keysunwritten = false;
  // Some of those keys were set in the macro editor while no port took them.
  bool keysedited = false;
  // Whether a port is open; unset means it is.
  std::function<bool()> linkopen;
  // Where the outcome of a transfer that did not run is told.
  std::function<void(const std::string&)> tell;
  // The preferences window's "Test" box: no polls while it is ticked.
  std::function<bool()> testf;
  // The setup window's fvisible flag and its redraw of every menu.
  std::function<bool()> setupvisible;
  std::function<void()> Menuwrite;
  std::string caption0;
  std::string caption1;

 private:
  void start(int32_t mode);
  void finish(int32_t next);
  void showline(int cell, const std::string& text);
  bool refusewithoutport(const std::string& what);
  void startcheck(int first, int last, bool one);
  void checktick();
  bool checkcovers(int key) const;

  bool revisionsdue_ = false;
  // The key the macro editor wrote, to be read back on the next idle tick.
  std::optional<int> checkdue_;
  // Keys the running check reads back, first to last.
  int checkfirst_ = 0;
  int checklast_ = -1;
  bool checkone_ = false;  // the macro editor's key rather than the whole table
  q9sr& sr_;
  panelhost& host_;
  messageboxes& boxes_;
};

}  // namespace kx90
