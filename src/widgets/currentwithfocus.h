// An item view whose current item exists only while the view has the focus.
// A screen reader takes the current item for the focused object, so a view
// that kept it while the focus was elsewhere would be a second focused object.
// The item comes back, without scrolling, when the focus returns: the arrows
// go on from where they were.
#pragma once

class QAbstractItemView;

namespace kx90 {

void keepcurrentwithfocus(QAbstractItemView& view);

}  // namespace kx90
