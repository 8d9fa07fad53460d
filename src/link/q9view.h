// The traffic view `q9view`: lists frames sent and echoed frames received,
// newest at the top, while it is open.
#pragma once

#include <QAbstractTableModel>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include "link/frame.h"
#include "link/q9sr.h"
#include "link/trafficrows.h"
#include "panel/cbkey.h"

namespace kx90 {

class config;

// The rows as the list sees them. New rows wait in the store until the next
// turn of the event loop and then reach the list in one insertion, so a burst
// of frames costs the list one update.
class trafficmodel : public QAbstractTableModel {
 public:
  explicit trafficmodel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 1;
  }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  void add(std::span<const uint8_t> block, std::string_view prefix = {});
  void addframe(std::span<const uint8_t> buffer, std::string_view prefix);
  void clear();
  // Hands the waiting rows to the list; runs by itself once per turn of the event loop.
  void publish();

 private:
  void publishlater();
  // Rows in the store that the list has not been told about yet; they are the newest.
  std::size_t waiting() const { return rows_.size() - shown_; }

  trafficrows rows_;
  std::size_t shown_ = 0;
  bool due_ = false;
};

class q9view : public QWidget, public trafficlog {
 public:
  q9view(q9sr& sr, config& settings, QWidget* parent = nullptr);

  bool isvisible() const override { return isVisible(); }
  void Disp_string(const frame& f) override { Disp_mb(f); }
  void Disp_mb(std::span<const uint8_t> bytes);
  void Disp_array(const framebuffer& buffer, const std::string& prefix) override;
  void Clearall();
  void cyshow_action();
  void Event_Open();

  QTableView* q9list;
  cbkey* cyshow;
  QPushButton* BevelButton2;  // "Clear"
  QPushButton* BevelButton1;  // "Close"

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setuplist();

  q9sr& sr_;
  trafficmodel* model_;
};

}  // namespace kx90
