// The keyboard's way into the menus and the windows they show.
#pragma once

#include <Qt>

class QMenu;
class QMenuBar;
class QWidget;

namespace kx90 {

// Alt and letter open menu, with its first item chosen, as an access letter
// marked in the title would. For titles that must read as they are: the
// style underlines a marked letter all the time.
void accessletter(QMenuBar& bar, QMenu& menu, Qt::Key letter);

// A window shown at the user's request comes to the front with the focus.
void bringforward(QWidget& window);

}  // namespace kx90
