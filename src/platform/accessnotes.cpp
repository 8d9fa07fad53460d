// The accessibility events' way out.
#include "platform/accessnotes.h"

#include <utility>

namespace kx90 {
namespace {

// The recorder is a function-local static, made on first use; an empty function means no recorder
// is installed.
std::function<void(QAccessibleEvent&)>& recorder() {
  static std::function<void(QAccessibleEvent&)> r;
  return r;
}

}  // namespace

bool accessiblelistening() {
  return QAccessible::isActive() || recorder();
}

void tellaccessible(QAccessibleEvent& event) {
  // The recorder hears the event before Qt passes it on, and hears it even with no screen reader
  // active.
  if (recorder()) recorder()(event);
  QAccessible::updateAccessibility(&event);
}

void setaccessiblerecorder(std::function<void(QAccessibleEvent&)> r) {
  recorder() = std::move(r);
}

}  // namespace kx90
