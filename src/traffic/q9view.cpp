// Traffic view: a one-column list without a heading over the traffic rows.
#include "traffic/q9view.h"

#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QRawFont>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <optional>

#include "platform/eventguard.h"
#include "settings/config.h"
#include "traffic/trafficsave.h"
#include "traffic/traffictext.h"
#include "widgets/currentwithfocus.h"
#include "widgets/keyboard.h"

namespace kx90 {

namespace {

// Numbers of the protocol are written as the decoder writes them: two hex digits.
std::string hexbyte(unsigned b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(b >> 4) & 0xF], kDigits[b & 0xF]};
}

// Draws a row's text straight from the font's glyphs. Hex rows need no
// shaping, and shaping every visible row on every repaint would otherwise be
// most of what a busy list costs. Text the font cannot show goes the usual way.
class rowdelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The style draws the row as usual but without its text, which follows
  // from the glyphs at the place the style gives it.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QString text = row.text;
    row.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!plain(row)) style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
    const bool selected = row.state & QStyle::State_Selected;
    painter->setPen(
        row.palette.color(row.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                          selected ? QPalette::HighlightedText : QPalette::Text));
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &row, widget)
                           .adjusted(margin, 0, -margin, 0);
    if (!drawglyphs(*painter, row.font, area, text))
      painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }

 private:
  // A cell that is neither selected nor current nor under the mouse and has
  // no background of its own: the style draws nothing for it but its text.
  static bool plain(const QStyleOptionViewItem& row) {
    constexpr auto kMarked =
        QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    return !(row.state & kMarked) && row.backgroundBrush.style() == Qt::NoBrush &&
           !(row.features & QStyleOptionViewItem::Alternate);
  }

  bool drawglyphs(QPainter& painter, const QFont& font, const QRect& area,
                  const QString& text) const {
    if (!font_ || font != *font_) {
      font_ = font;
      raw_ = QRawFont::fromFont(font);
    }
    if (!raw_.isValid()) return false;
    const QList<quint32> glyphs = raw_.glyphIndexesForString(text);
    if (glyphs.contains(0u)) return false;
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = 0;
    for (const QPointF& advance : advances) {
      positions.append(QPointF(x, 0));
      x += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    const qreal height = raw_.ascent() + raw_.descent();
    const qreal baseline = area.top() + (area.height() - height) / 2 + raw_.ascent();
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.drawGlyphRun(QPointF(area.left(), baseline), run);
    painter.restore();
    return true;
  }

  mutable std::optional<QFont> font_;  // the font raw_ was made from
  mutable QRawFont raw_;
};

constexpr const char* kTitle = "Q9 Communications View";
constexpr const char* kTimesKey = "q9showtimes";
constexpr const char* kGapsKey = "q9timegaps";
constexpr const char* kMeaningsKey = "q9showmeanings";

void separator(QWidget* owner) {
  auto* line = new QAction(owner);
  line->setSeparator(true);
  owner->addAction(line);
}

// Stores a choice only when it changes: showing the view writes nothing.
void remember(config& settings, const char* key, bool on) {
  if (settings.getbool(key) != on) settings.putbool(key, on);
}

}  // namespace

int trafficmodel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(shown_, INT_MAX));
}

int trafficmodel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1 + int(times_) + int(meanings_);
}

trafficmodel::column trafficmodel::columnat(int section) const {
  if (times_ && section == 0) return column::time;
  return section == int(times_) ? column::frame : column::meaning;
}

// The same text that Copy takes, so that what is copied is what is seen.
QString trafficmodel::celltext(column c, std::size_t row) const {
  std::string text;
  appendcell(rows_, row, c, gaps_, text);
  return QString::fromStdString(text);
}

// Text is made only for the cells the list asks about: the rows it draws.
QVariant trafficmodel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0) return {};
  const std::size_t row = storerow(index.row());
  if (role == Qt::ToolTipRole) return celltext(column::meaning, row);
  if (role != Qt::DisplayRole) return rowstyle(role, row);
  return celltext(columnat(index.column()), row);
}

// Errors in their colour, frames not sent muted, the port's events slanted;
// the meaning says the same in words.
QVariant trafficmodel::rowstyle(int role, std::size_t row) const {
  const rowmark mark = rows_.mark(row);
  if (role == Qt::ForegroundRole && mark == rowmark::error && error_.isValid()) return error_;
  if (role == Qt::ForegroundRole && mark == rowmark::notsent && notsent_.isValid()) return notsent_;
  if (role == Qt::FontRole && mark == rowmark::event) {
    QFont font;
    font.setItalic(true);
    return font;
  }
  return {};
}

void trafficmodel::setcolours(QColor error, QColor notsent) {
  error_ = error;
  notsent_ = notsent;
  if (shown_ > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void trafficmodel::add(std::span<const uint8_t> block, std::string_view prefix, direction dir,
                       const rowextra& extra) {
  rows_.add(block, prefix, dir, extra);
  publishlater();
}

void trafficmodel::addframe(std::span<const uint8_t> buffer, std::string_view prefix,
                            const rowextra& extra) {
  rows_.addframe(buffer, prefix, extra);
  publishlater();
}

void trafficmodel::addevent(std::string_view text) {
  rows_.addevent(text);
  publishlater();
}

void trafficmodel::publishlater() {
  if (due_) return;
  due_ = true;
  QMetaObject::invokeMethod(this, &trafficmodel::publish, Qt::QueuedConnection);
}

void trafficmodel::publish() {
  due_ = false;
  if (paused_) {
    if (waitingchanged) waitingchanged();
    return;
  }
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

// Columns come and go as columns, so the rows, the selection and the scroll
// position stay as they are.
void trafficmodel::showtimes(bool on) {
  if (on == times_) return;
  on ? beginInsertColumns({}, 0, 0) : beginRemoveColumns({}, 0, 0);
  times_ = on;
  on ? endInsertColumns() : endRemoveColumns();
}

void trafficmodel::showmeanings(bool on) {
  if (on == meanings_) return;
  const int section = 1 + int(times_);
  on ? beginInsertColumns({}, section, section) : beginRemoveColumns({}, section, section);
  meanings_ = on;
  on ? endInsertColumns() : endRemoveColumns();
}

void trafficmodel::showgaps(bool on) {
  if (on == gaps_) return;
  gaps_ = on;
  if (times_ && shown_ > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void trafficmodel::setpaused(bool on) {
  paused_ = on;
  if (!on) publish();
}

q9view::q9view(q9sr& sr, config& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint),
      q9list(new QTableView(this)),
      cyshow(new cbkey(this)),
      BevelButton2(new QPushButton("Clear", this)),
      BevelButton1(new QPushButton("Close", this)),
      sr_(sr),
      settings_(settings),
      model_(new trafficmodel(this)) {
  setWindowTitle(kTitle);
  resize(544, 365);
  setuplist();
  setupmenu();
  cyshow->windowdefaults();
  cyshow->setGeometry(166, 327, 155, 22);
  cyshow->action = [this] { cyshow_action(); };
  BevelButton2->setGeometry(362, 327, 60, 22);
  BevelButton1->setGeometry(451, 327, 60, 22);
  connect(BevelButton2, &QPushButton::clicked, this, guarded([this] { Clearall(); }));
  connect(BevelButton1, &QPushButton::clicked, this, &QWidget::hide);
  // A click leaves the focus where it was, and Space pauses before a button
  // could take it, so Space never clears or closes; Tab reaches both, and
  // Enter presses the one it reached.
  for (QPushButton* button : {BevelButton2, BevelButton1}) {
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(true);
  }
  model_->waitingchanged = [this] { showtitle(); };
  cyshow->Event_Open(settings);
  Event_Open();
}

// A table of one stretched column with both headers hidden and rows of one
// fixed height: it looks like a plain list, and inserting rows costs the same
// at any length.
void q9view::setuplist() {
  q9list->setModel(model_);
  q9list->setItemDelegate(new rowdelegate(q9list));
  q9list->setGeometry(19, 14, 505, 301);
  q9list->horizontalHeader()->hide();
  QHeaderView* rows = q9list->verticalHeader();
  rows->hide();
  const int height = q9list->fontMetrics().height() + 2;
  rows->setMinimumSectionSize(height);
  rows->setDefaultSectionSize(height);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  q9list->setShowGrid(false);
  q9list->setWordWrap(false);
  // A plain click selects one row as in any list; Shift and Ctrl add rows to copy.
  q9list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  q9list->setSelectionBehavior(QAbstractItemView::SelectRows);
  q9list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  keepcurrentwithfocus(*q9list);
  q9list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  q9list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(model_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) {
            eventguard([&] { holdstill(last - first + 1); });
          });
  pickcolours();
}

// Red that reads on the list's background, light or dark; frames not sent
// halfway between the text and the background, still readable.
void q9view::pickcolours() {
  const QPalette& p = q9list->palette();
  const QColor base = p.color(QPalette::Base);
  const QColor text = p.color(QPalette::Text);
  const QColor error = base.lightness() > 127 ? QColor(0xB0, 0x00, 0x20) : QColor(0xFF, 0x8A, 0x80);
  const auto mix = [](int a, int b) { return (a * 11 + b * 9) / 20; };
  const QColor muted(mix(text.red(), base.red()), mix(text.green(), base.green()),
                     mix(text.blue(), base.blue()));
  model_->setcolours(error, muted);
}

// Rows come in at the top. Someone who has scrolled down to read keeps the
// same rows before their eyes; at the top, the list shows the newest as before.
void q9view::holdstill(int added) {
  QScrollBar* bar = q9list->verticalScrollBar();
  if (bar->value() > 0) {
    const bool peritem = q9list->verticalScrollMode() == QAbstractItemView::ScrollPerItem;
    const int step = peritem ? added : added * q9list->verticalHeader()->defaultSectionSize();
    const int target = bar->value() + step;
    // The list learns its new length on its next layout; the bar may not know it yet.
    if (bar->maximum() < target) bar->setMaximum(target);
    bar->setValue(target);
  }
  refreshtip();
}

// A tip on show belongs to the row now under the pointer.
void q9view::refreshtip() {
  if (!QToolTip::isVisible()) return;
  QWidget* viewport = q9list->viewport();
  const QPoint at = viewport->mapFromGlobal(QCursor::pos());
  if (!viewport->rect().contains(at)) return;
  const QModelIndex index = q9list->indexAt(at);
  const QString tip = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
  if (tip.isEmpty()) return QToolTip::hideText();
  QToolTip::showText(QCursor::pos(), tip, viewport);
}

QAction* q9view::menuitem(const QString& text, bool checkable) {
  auto* item = new QAction(text, q9list);
  item->setCheckable(checkable);
  // Keys act only while the list has the focus, unless an item says otherwise.
  item->setShortcutContext(Qt::WidgetShortcut);
  q9list->addAction(item);
  return item;
}

// The list's context menu; the column choices are remembered.
void q9view::setupmenu() {
  q9list->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* menukey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), q9list);
  menukey->setContext(Qt::WidgetShortcut);
  connect(menukey, &QShortcut::activated, q9list, guarded([this] { opencontextmenu(*q9list); }));
  pauseitem = menuitem("Pause", true);
  pauseitem->setShortcut(Qt::Key_Space);
  // Space pauses wherever the focus is in the view, before any button takes it;
  // only "show Cyclic", focused from the keyboard, keeps Space for itself.
  pauseitem->setShortcutContext(Qt::WindowShortcut);
  copyitem = menuitem("Copy", false);
  copyitem->setShortcut(QKeySequence::Copy);
  separator(q9list);
  timesitem = menuitem("Show Times", true);
  gapsitem = menuitem("Times as Gaps", true);
  meaningsitem = menuitem("Show Meanings", true);
  separator(q9list);
  saveasitem = menuitem("Save As\u2026", false);
  saveasitem->setEnabled(false);

  timesitem->setChecked(settings_.getbool(kTimesKey));
  gapsitem->setChecked(settings_.getbool(kGapsKey));
  meaningsitem->setChecked(settings_.getbool(kMeaningsKey));
  ShowTimes(timesitem->isChecked());
  TimesAsGaps(gapsitem->isChecked());
  ShowMeanings(meaningsitem->isChecked());
  connect(pauseitem, &QAction::toggled, this, guarded([this](bool on) { Pause(on); }));
  connect(copyitem, &QAction::triggered, this, guarded([this] { Copy(); }));
  connect(timesitem, &QAction::toggled, this, guarded([this](bool on) { ShowTimes(on); }));
  connect(gapsitem, &QAction::toggled, this, guarded([this](bool on) { TimesAsGaps(on); }));
  connect(meaningsitem, &QAction::toggled, this, guarded([this](bool on) { ShowMeanings(on); }));
  connect(saveasitem, &QAction::triggered, this, guarded([this] { SaveAs(); }));
}

// The frame column stretches unless meanings follow it; then it is as wide as
// the longest frame, but never more than half the list, and the meanings
// take the rest (a clipped frame's text is in its meaning anyway).
void q9view::sizecolumns() {
  QHeaderView* columns = q9list->horizontalHeader();
  const QFontMetrics metrics = q9list->fontMetrics();
  const int margin = 2 * (q9list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 8;
  const int half = q9list->viewport()->width() / 2;
  for (int section = 0; section < model_->columnCount(); ++section) {
    const auto kind = model_->columnat(section);
    const bool stretch = kind == trafficmodel::column::meaning ||
                         (kind == trafficmodel::column::frame && !meaningsitem->isChecked());
    columns->setSectionResizeMode(section, stretch ? QHeaderView::Stretch : QHeaderView::Fixed);
    if (stretch) continue;
    if (kind == trafficmodel::column::time) {
      columns->resizeSection(section, metrics.horizontalAdvance("+00000.000 s") + margin);
    } else {
      const QString longest = QStringLiteral("Rx-") + QStringLiteral("00 ").repeated(18);
      columns->resizeSection(section, std::min(metrics.horizontalAdvance(longest) + margin, half));
    }
  }
}

void q9view::setsaving(filedialogs& dialogs, messageboxes& boxes,
                       std::function<std::string()> portname) {
  dialogs_ = &dialogs;
  boxes_ = &boxes;
  portname_ = std::move(portname);
  saveasitem->setEnabled(true);
}

void q9view::showtitle() {
  setWindowTitle(model_->paused() ? QString::fromStdString(pausedtitle(model_->waiting()))
                                  : kTitle);
}

void q9view::Pause(bool on) {
  if (pauseitem->isChecked() != on) return pauseitem->setChecked(on);
  model_->setpaused(on);
  showtitle();
}

void q9view::ShowTimes(bool on) {
  if (timesitem->isChecked() != on) return timesitem->setChecked(on);
  remember(settings_, kTimesKey, on);
  model_->showtimes(on);
  gapsitem->setEnabled(on);
  sizecolumns();
}

void q9view::TimesAsGaps(bool on) {
  if (gapsitem->isChecked() != on) return gapsitem->setChecked(on);
  remember(settings_, kGapsKey, on);
  model_->showgaps(on);
}

void q9view::ShowMeanings(bool on) {
  if (meaningsitem->isChecked() != on) return meaningsitem->setChecked(on);
  remember(settings_, kMeaningsKey, on);
  model_->showmeanings(on);
  sizecolumns();
}

// List rows in the selection, oldest (lowest on the list) first.
std::vector<int> q9view::selectedrows() const {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : q9list->selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void q9view::Copy() {
  const std::vector<int> rows = selectedrows();
  if (rows.empty()) return;
  if (rows.size() > kMostCopiedRows && !copyanyway(rows.size())) return;
  copytoclipboard(rows);
}

// Asks before a copy that large; Save As is the way offered in its place.
bool q9view::copyanyway(std::size_t rows) {
  if (!boxes_) return true;
  std::vector<std::string> buttons = {"Copy Anyway", "Cancel"};
  if (dialogs_) buttons.insert(buttons.begin(), "Save As\u2026");
  const int choice =
      boxes_->choose("Copy " + groupeddigits(rows) + " rows to the clipboard?",
                     "The clipboard keeps them in memory until something else is copied. "
                     "Save As\u2026 writes every row of the list to a file instead.",
                     buttons);
  if (choice < 0 || buttons[static_cast<std::size_t>(choice)] == "Cancel") return false;
  if (buttons[static_cast<std::size_t>(choice)] == "Copy Anyway") return true;
  SaveAs();
  return false;
}

// The text is made a piece at a time into the one buffer the clipboard keeps,
// as UTF-8 (the rows are ASCII): no second whole copy is held, and half the
// memory of a QString.
void q9view::copytoclipboard(const std::vector<int>& rows) {
  constexpr std::size_t kPiece = 256 * 1024;
  const shown columns = model_->showing();
  QByteArray text;
  std::string piece;
  piece.reserve(kPiece + 512);
  for (int row : rows) {
    appendshownline(model_->rows(), model_->storerow(row), columns, piece);
    if (piece.size() < kPiece) continue;
    text.append(piece.data(), static_cast<qsizetype>(piece.size()));
    piece.clear();
  }
  text.append(piece.data(), static_cast<qsizetype>(piece.size()));
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/plain"), text);
  QGuiApplication::clipboard()->setMimeData(data);
}

void q9view::SaveAs() {
  if (!dialogs_) return;
  const auto file = dialogs_->savefile({.title = "Save Traffic As",
                                        .folder = dialogs_->documents(),
                                        .proposedname = "q9traffic.txt",
                                        .typetitle = "Text",
                                        .extension = "txt"});
  if (file) savelog(*file);
}

// The header names the ports of the whole log (the one open now when no row
// says otherwise) and the wall-clock time the rows' times count from.
bool q9view::savelog(const std::filesystem::path& file) {
  std::vector<std::string> ports = logports_;
  if (!linked_ && ports.empty()) ports.push_back(portname_ ? portname_() : std::string("None"));
  const auto now = std::chrono::system_clock::now();
  const uint64_t micros = programmicros();
  const auto since = micros - std::min(micros, model_->rows().origin());
  const auto started = now - std::chrono::microseconds(since);
  const std::string header = headerline(ports, std::chrono::system_clock::to_time_t(now), started);
  std::string reason;
  if (savetraffic(model_->rows(), file, header, reason)) return true;
  if (boxes_)
    boxes_->alert("The traffic could not be saved to \"" + file.string() + "\": " + reason);
  return false;
}

void q9view::Event_Open() {
  cyshow->setcaption("show Cyclic");
  cyshow->setcolor("green");
}

void q9view::Disp_mb(std::span<const uint8_t> bytes) {
  listedon();
  model_->add(bytes);
}

void q9view::follow(outgoing& out, incoming& in) {
  sent_ = out.listen([this](const sentframe& s) {
    if (!isVisible() || (s.poll && !sr_.showcyclic)) return;
    if (s.written) return Disp_mb(s.bytes);
    listedon();
    model_->add(s.bytes, {}, direction::sent, rowextra::notsent(s.whynot));
  });
  arrived_ = in.listen([this](const arrival& a) {
    if (isVisible()) listarrival(a);
  });
}

// Received frames carry the time their bytes were read. What went wrong is
// listed as received bytes with the error first in its meaning.
void q9view::listarrival(const arrival& a) {
  using kind = arrival::kind;
  const auto decoded = [&](std::span<const uint8_t> bytes) {
    return q9meaning(bytes, direction::received);
  };
  const auto frame = [&] {
    const std::size_t n = static_cast<std::size_t>(framedatalength((*a.f)[0])) + 3;
    return std::span<const uint8_t>(*a.f).first(std::min(n, a.f->size()));
  };
  const std::optional<uint64_t> at = a.micros ? std::optional(a.micros) : std::nullopt;
  std::string error;
  switch (a.what) {
    case kind::listed:
      listedon();
      model_->addframe(*a.f, "Rx-", rowextra::at(at));
      return;
    case kind::badsum:
      error = errormeaning("bad checksum, dropped", decoded(a.bytes));
      break;
    case kind::skipped:
      error = errormeaning("stray bytes, skipped");
      break;
    case kind::nocell:
      error = errormeaning("no display line " + hexbyte(a.f->at(2)) + " on this panel, not shown",
                           decoded(frame()));
      break;
    case kind::rejected:
      error = errormeaning(std::string(a.error) + ", not handled", decoded(frame()));
      break;
    default:
      return;
  }
  listedon();
  const auto bytes = a.f ? frame() : a.bytes;
  model_->add(bytes, "Rx-", direction::received, rowextra::error(error, at));
}

void q9view::followlink(q9serial& link) {
  linked_ = true;
  port_ = link.serialopen ? link.portname : "None";
  named_ = link.newname.listen([this](const std::string& name) {
    port_ = name;
    listevent(portopenedtext(name));
  });
  lineheard_ = link.line.listen([this](q9serial::lineevent e) {
    if (e == q9serial::lineevent::lost) port_ = "None";
    listevent(e == q9serial::lineevent::lost      ? "port lost"
              : e == q9serial::lineevent::blocked ? "line blocked"
                                                  : "line moving again");
  });
}

void q9view::listevent(const std::string& text) {
  if (!isVisible()) return;
  listedon();
  model_->addevent(text);
}

// The header of a saved log names every port its rows came through.
void q9view::listedon() {
  if (port_ == "None" || (!logports_.empty() && logports_.back() == port_)) return;
  if (std::find(logports_.begin(), logports_.end(), port_) == logports_.end())
    logports_.push_back(port_);
}

void q9view::Disp_array(const framebuffer& buffer, const std::string& prefix) {
  model_->addframe(buffer, prefix);
}

void q9view::Clearall() {
  model_->clear();
  logports_.clear();
  showtitle();
}

void q9view::cyshow_action() {
  cyshow->setlit(!cyshow->lit);
  sr_.showcyclic = cyshow->lit;
}

void q9view::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) pickcolours();
}

// The list follows all four edges; Clear and Close keep their distance to the
// right and bottom edges.
void q9view::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  const int h = height();
  q9list->setGeometry(19, 14, std::max(0, w - 39), std::max(0, h - 64));
  sizecolumns();
  BevelButton2->move(w - 182, h - 38);
  BevelButton1->move(w - 93, h - 38);
}

}  // namespace kx90
