// Handing an error from an event handler to the application's handler.
#include "platform/eventguard.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kx90 {

void handoff(std::exception_ptr error) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || !error) return;
  QMetaObject::invokeMethod(
      application, [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
}

}  // namespace kx90
