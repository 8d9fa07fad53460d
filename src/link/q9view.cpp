// Traffic view: a one-column list without a heading over the traffic rows.
#include "link/q9view.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <climits>

namespace kx90 {

int trafficmodel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(shown_, INT_MAX));
}

QVariant trafficmodel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0) return {};
  return QString::fromStdString(rows_.text(static_cast<std::size_t>(index.row()) + waiting()));
}

void trafficmodel::add(std::span<const uint8_t> block, std::string_view prefix) {
  rows_.add(block, prefix);
  publishlater();
}

void trafficmodel::addframe(std::span<const uint8_t> buffer, std::string_view prefix) {
  rows_.addframe(buffer, prefix);
  publishlater();
}

void trafficmodel::publishlater() {
  if (due_) return;
  due_ = true;
  QMetaObject::invokeMethod(this, &trafficmodel::publish, Qt::QueuedConnection);
}

void trafficmodel::publish() {
  due_ = false;
  // The list counts rows in an int; beyond that the oldest rows stay in the store unseen.
  const std::size_t target = std::min<std::size_t>(rows_.size(), INT_MAX);
  if (target <= shown_) return;
  beginInsertRows({}, 0, static_cast<int>(target - shown_ - 1));
  shown_ = target;
  endInsertRows();
}

void trafficmodel::clear() {
  beginResetModel();
  rows_.clear();
  shown_ = 0;
  endResetModel();
}

q9view::q9view(q9sr& sr, config& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint),
      q9list(new QTableView(this)),
      cyshow(new cbkey(this)),
      BevelButton2(new QPushButton("Clear", this)),
      BevelButton1(new QPushButton("Close", this)),
      sr_(sr),
      model_(new trafficmodel(this)) {
  setWindowTitle("Q9 Communications View");
  resize(544, 365);
  setuplist();
  cyshow->windowdefaults();
  cyshow->setGeometry(166, 327, 155, 22);
  cyshow->action = [this] { cyshow_action(); };
  BevelButton2->setGeometry(362, 327, 60, 22);
  BevelButton1->setGeometry(451, 327, 60, 22);
  connect(BevelButton2, &QPushButton::clicked, this, [this] { Clearall(); });
  connect(BevelButton1, &QPushButton::clicked, this, &QWidget::hide);
  cyshow->Event_Open(settings);
  Event_Open();
}

// A table of one stretched column with both headers hidden and rows of one
// fixed height: it looks like a plain list, and inserting rows costs the same
// at any length.
void q9view::setuplist() {
  q9list->setModel(model_);
  q9list->setGeometry(19, 14, 505, 301);
  q9list->horizontalHeader()->hide();
  q9list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  QHeaderView* rows = q9list->verticalHeader();
  rows->hide();
  const int height = q9list->fontMetrics().height() + 2;
  rows->setMinimumSectionSize(height);
  rows->setDefaultSectionSize(height);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  q9list->setShowGrid(false);
  q9list->setWordWrap(false);
  q9list->setSelectionMode(QAbstractItemView::SingleSelection);
  q9list->setSelectionBehavior(QAbstractItemView::SelectRows);
  q9list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  q9list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  q9list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void q9view::Event_Open() {
  cyshow->setcaption("show Cyclic");
  cyshow->setcolor("green");
}

void q9view::Disp_mb(std::span<const uint8_t> bytes) {
  model_->add(bytes);
}

void q9view::Disp_array(const framebuffer& buffer, const std::string& prefix) {
  model_->addframe(buffer, prefix);
}

void q9view::Clearall() {
  model_->clear();
}

void q9view::cyshow_action() {
  cyshow->setlit(!cyshow->lit);
  sr_.showcyclic = cyshow->lit;
}

// The list follows all four edges; Clear and Close keep their distance to the
// right and bottom edges.
void q9view::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  const int h = height();
  q9list->setGeometry(19, 14, std::max(0, w - 39), std::max(0, h - 64));
  BevelButton2->move(w - 182, h - 38);
  BevelButton1->move(w - 93, h - 38);
}

}  // namespace kx90
