// The macro editor window: the list of one macro group, OK and Cancel, and
// the window position kept in the settings.
#include "keys/macrow.h"

#include <QHeaderView>
#include <QMoveEvent>
#include <QStyle>
#include <array>

#include "platform/eventguard.h"
#include "platform/screens.h"
#include "settings/config.h"

namespace kx90 {

namespace {

constexpr std::array<const char*, macrow::kColumns> kHeadings = {"Cmd",      "Index", "Caption",
                                                                 "Function", "Color", "SCKey"};
// The widths of the first five columns, in percent.
constexpr std::array<int, macrow::kColumns - 1> kPercents = {7, 7, 20, 56, 10};
constexpr int kCmdColumn = 0;
constexpr int kSckeyColumn = 5;

QString text(const std::string& s) {
  return QString::fromStdString(s);
}

// The cell of a shortcut key: its character, or nothing when it has no
// visible one of its own (0, blanks, control codes, codes beyond one byte).
QString sckeycell(int32_t sckey) {
  return printablekey(sckey) ? QString(QChar(static_cast<char16_t>(sckey))) : QString();
}

}  // namespace

macrow::macrow(config& settings, const screens& screenset, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      screens_(screenset),
      list_(new QTreeWidget(this)),
      ok_(new QPushButton("OK", this)),
      cancel_(new QPushButton("Cancel", this)) {
  setWindowTitle("Macro Key");
  setFixedSize(600, 400);
  setModal(true);
  list_->setGeometry(0, 0, 592, 353);
  ok_->setGeometry(520, 365, 60, 22);
  cancel_->setGeometry(448, 365, 60, 22);
  ok_->setDefault(true);
  cancel_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, guarded([this] { OK_Action(); }));
  connect(cancel_, &QPushButton::clicked, this, guarded([this] { Cancel_Action(); }));
  connect(list_, &QTreeWidget::itemSelectionChanged, this, guarded([this] { selectionchanged(); }));
  connect(list_, &QTreeWidget::itemDoubleClicked, this, guarded([this] { OK_Action(); }));
  list_Open();
  selectionchanged();  // an empty list never gets a selection to enable "OK"
  Event_Open();
}

// Six columns, but the five widths given add up to the whole list: the last
// column gets the width of its heading and the others share the rest in their
// proportions. Room for a vertical scroll bar is kept so that a long list
// never needs a horizontal one.
void macrow::list_Open() {
  list_->setColumnCount(kColumns);
  QStringList headings;
  for (const char* h : kHeadings) headings << h;
  list_->setHeaderLabels(headings);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QHeaderView* header = list_->header();
  header->setSectionsMovable(false);
  header->setStretchLastSection(true);
  const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int last = header->fontMetrics().horizontalAdvance(kHeadings[kSckeyColumn]) + 4 * margin;
  const int room = list_->width() - 2 * list_->frameWidth() -
                   style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  int shared = 0;
  for (int c = 0; c < kColumns - 1; ++c) {
    list_->setColumnWidth(c, (room - last) * kPercents[c] / 100);
    shared += list_->columnWidth(c);
  }
  list_->setColumnWidth(kSckeyColumn, room - shared);
}

void macrow::Event_Open() {
  WindowPoz poz{kDesignLeft, kDesignTop};
  settings_.getwindowpoz(poz, "macrow");
  move(poz.left, poz.top);
  Setgroup();
}

// Keeps the title bar below the desktop's top bar on a single screen, then
// remembers where the window stands.
void macrow::Event_Moved() {
  const int top = usabletop(screens_, y());
  if (top != y()) move(x(), top);
  settings_.putwindowpoz(WindowPoz{x(), top}, "macrow");
}

void macrow::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (isVisible()) Event_Moved();
}

void macrow::Add2class(const std::string& line, int32_t group) {
  macrolist_.Add2class(line, group);
}

void macrow::Setgroup() {
  if (macrolist_.empty()) return;
  list_->clear();
  int index = 0;
  for (const macroclass& m : macrolist_.rows(grouptype)) {
    auto* row = new QTreeWidgetItem(list_);
    row->setText(kCmdColumn, QString::number(m.cmd));
    row->setText(1, QString::number(++index));
    row->setText(2, text(m.kcaption));
    row->setText(3, text(m.description));
    row->setText(4, text(m.colour));
    row->setText(kSckeyColumn, sckeycell(m.sckey));
  }
  selectionchanged();
}

void macrow::Setindex(int32_t code) {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list_->topLevelItem(i);
    if (row->text(kCmdColumn).toInt() == code) {
      list_->setCurrentItem(row);
      list_->scrollToItem(row);
      return;
    }
  }
}

void macrow::edit() {
  exec();
}

// "OK" needs a chosen row; without one it stays disabled.
void macrow::selectionchanged() {
  ok_->setEnabled(!list_->selectedItems().isEmpty());
}

void macrow::OK_Action() {
  const QList<QTreeWidgetItem*> chosen = list_->selectedItems();
  if (chosen.isEmpty()) return;
  okflag = true;
  keytag = chosen.front()->text(kCmdColumn).toInt();
  done(QDialog::Accepted);
}

void macrow::Cancel_Action() {
  okflag = false;
  done(QDialog::Rejected);
}

}  // namespace kx90
