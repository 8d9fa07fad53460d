// Traffic view: a one-column list without a heading over the traffic rows.
#include "link/q9view.h"

#include <QApplication>
#include <QGlyphRun>
#include <QHeaderView>
#include <QPainter>
#include <QRawFont>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <climits>
#include <optional>

namespace kx90 {

namespace {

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
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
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

}  // namespace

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
  q9list->setItemDelegate(new rowdelegate(q9list));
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
