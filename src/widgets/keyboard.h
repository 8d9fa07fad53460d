// The keys every custom-drawn control answers alike: Space and Enter press
// it, the Menu key and Shift+F10 ask for its context action.
#pragma once

class QKeyEvent;
class QWidget;

namespace kx90 {

// Space, Return or the keypad's Enter, without Ctrl, Alt or Meta.
bool ispresskey(const QKeyEvent& event);
// Shift+F10; the Menu key comes as a context menu event of its own from the platform.
bool iscontextkey(const QKeyEvent& event);
// Asks widget for its context menu as the Menu key does: a keyboard context
// menu event at the middle of its cursor rectangle.
void opencontextmenu(QWidget& widget);

}  // namespace kx90
