// The current item put away while the focus is elsewhere.
#include "widgets/currentwithfocus.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>

namespace kx90 {
namespace {

class currentkeeper : public QObject {
 public:
  explicit currentkeeper(QAbstractItemView& view) : QObject(&view), view_(view) {
    view.installEventFilter(this);
  }

  // Before the view's own handlers, so that it finds its item on the way in.
  // A view being destroyed gives its focus away from its base's destructor,
  // when it is no item view any more; it is left alone then.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &view_ || qobject_cast<QAbstractItemView*>(watched) == nullptr) return false;
    if (event->type() == QEvent::FocusIn) restore();
    if (event->type() == QEvent::FocusOut) putaway();
    return false;
  }

 private:
  void putaway() {
    QItemSelectionModel* model = view_.selectionModel();
    if (!model || !model->currentIndex().isValid()) return;
    kept_ = model->currentIndex();
    model->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }

  void restore() {
    QItemSelectionModel* model = view_.selectionModel();
    const QModelIndex back = kept_;
    kept_ = QPersistentModelIndex();
    if (!model || !back.isValid() || back.model() != model->model()) return;
    if (model->currentIndex().isValid()) return;
    const bool scrolls = view_.hasAutoScroll();
    view_.setAutoScroll(false);
    model->setCurrentIndex(back, QItemSelectionModel::NoUpdate);
    view_.setAutoScroll(scrolls);
  }

  QAbstractItemView& view_;
  QPersistentModelIndex kept_;
};

}  // namespace

void keepcurrentwithfocus(QAbstractItemView& view) {
  new currentkeeper(view);
}

}  // namespace kx90
