// The traffic view `q9view`: lists frames sent and echoed frames received,
// newest at the top, while it is open.
#pragma once

#include <QAbstractTableModel>
#include <QAction>
#include <QColor>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/q9serial.h"
#include "link/q9sr.h"
#include "link/roads.h"
#include "platform/filedialogs.h"
#include "platform/messageboxes.h"
#include "traffic/trafficcopy.h"
#include "traffic/trafficrows.h"
#include "widgets/cbkey.h"

namespace kx90 {

class config;

// The rows as the list sees them. New rows wait in the store until the next
// turn of the event loop and then reach the list in one insertion, so a burst
// of frames costs the list one update; while paused they keep waiting.
// The frame column is always there; the time and meaning columns on request.
class trafficmodel : public QAbstractTableModel {
 public:
  using column = trafficcolumn;

  explicit trafficmodel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  void add(std::span<const uint8_t> block, std::string_view prefix = {},
           direction dir = direction::sent, const rowextra& extra = {});
  void addframe(std::span<const uint8_t> buffer, std::string_view prefix,
                const rowextra& extra = {});
  void addevent(std::string_view text);
  // The colours of rows that went wrong and of frames not sent, chosen for
  // the list's background.
  void setcolours(QColor error, QColor notsent);
  void clear();
  // Hands the waiting rows to the list unless paused; runs by itself once per
  // turn of the event loop while rows wait.
  void publish();

  void showtimes(bool on);
  void showmeanings(bool on);
  // The time column shows the gap to the row before in place of the time.
  void showgaps(bool on);
  void setpaused(bool on);
  bool paused() const { return paused_; }
  // The columns the list shows, for Copy.
  shown showing() const { return {times_, gaps_, meanings_}; }
  column columnat(int section) const;

  const trafficrows& rows() const { return rows_; }
  // Rows in the store that the list has not been told about yet; they are the newest.
  std::size_t waiting() const { return rows_.size() - shown_; }
  // The store's row behind a row of the list.
  std::size_t storerow(int listrow) const { return static_cast<std::size_t>(listrow) + waiting(); }
  // Told once per turn of the event loop while rows wait behind a pause.
  std::function<void()> waitingchanged;

 private:
  void publishlater();
  QString celltext(column c, std::size_t row) const;
  QVariant rowstyle(int role, std::size_t row) const;

  trafficrows rows_;
  QColor error_;
  QColor notsent_;
  std::size_t shown_ = 0;
  bool due_ = false;
  bool times_ = false;
  bool meanings_ = false;
  bool gaps_ = false;
  bool paused_ = false;
};

class q9view : public QWidget {
 public:
  q9view(q9sr& sr, config& settings, QWidget* parent = nullptr);

  // Lists, while open, what travels the two roads: every frame sent (the
  // polls only with "show Cyclic" lit), marked when no port took it; every
  // frame the dispatcher lists; and, whatever "show Cyclic" says, every frame
  // that went wrong on the way in.
  void follow(outgoing& out, incoming& in);
  // Lists, while open, the port's openings, its loss and a blocked line, and
  // keeps the names of the ports the log's rows came through.
  void followlink(q9serial& link);

  void Disp_mb(std::span<const uint8_t> bytes);
  void Disp_array(const framebuffer& buffer, const std::string& prefix);
  void Clearall();
  void cyshow_action();
  void Event_Open();

  // What "Save As…" needs of the desktop, and the port the header names.
  void setsaving(filedialogs& dialogs, messageboxes& boxes, std::function<std::string()> portname);
  void Pause(bool on);
  void ShowTimes(bool on);
  void TimesAsGaps(bool on);
  void ShowMeanings(bool on);
  // The selected rows, oldest first, as the list shows them: the shown
  // columns between tabs, a line each. Past kMostCopiedRows a box offers
  // Save As in its place.
  void Copy();
  void SaveAs();
  // Writes every row to file; a failure is told to the user.
  bool savelog(const std::filesystem::path& file);

  QTableView* q9list;
  cbkey* cyshow;
  QPushButton* BevelButton2;  // "Clear"
  QPushButton* BevelButton1;  // "Close"
  // The list's context menu, in its order.
  QAction* pauseitem;
  QAction* copyitem;
  QAction* timesitem;
  QAction* gapsitem;
  QAction* meaningsitem;
  QAction* saveasitem;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setuplist();
  void setupmenu();
  QAction* menuitem(const QString& text, bool checkable);
  void sizecolumns();
  void showtitle();
  void listarrival(const arrival& a);
  void listevent(const std::string& text);
  void listedon();
  void pickcolours();
  void holdstill(int added);
  void refreshtip();
  std::vector<int> selectedrows() const;
  bool copyanyway(std::size_t rows);
  void copytoclipboard(const std::vector<int>& rows);

  q9sr& sr_;
  config& settings_;
  trafficmodel* model_;
  filedialogs* dialogs_ = nullptr;
  messageboxes* boxes_ = nullptr;
  std::function<std::string()> portname_;
  bool linked_ = false;                // the link tells the port's events
  std::string port_ = "None";          // the port open now, as the link tells it
  std::vector<std::string> logports_;  // the ports rows were listed on since the last clear
  fanout<sentframe>::subscription sent_;
  fanout<arrival>::subscription arrived_;
  fanout<std::string>::subscription named_;
  fanout<q9serial::lineevent>::subscription lineheard_;
};

}  // namespace kx90
