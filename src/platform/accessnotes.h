// Where the program's accessibility events leave it. Qt hands them to a
// screen reader only while one listens; a recorder installed here hears them
// whether or not one does, which is how they are checked without a desktop.
#pragma once

#include <QAccessible>
#include <functional>

namespace kx90 {

// True when anyone hears the events: worth working out what changed.
bool accessiblelistening();
void tellaccessible(QAccessibleEvent& event);
// Replaces the recorder; an empty one removes it.
void setaccessiblerecorder(std::function<void(QAccessibleEvent&)> recorder);

}  // namespace kx90
