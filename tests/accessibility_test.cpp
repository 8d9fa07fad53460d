// What a screen reader finds in the whole program: names, roles, states and
// actions of the controls, and the events that tell of LED, display and
// status changes, on each of the five models.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>

#include "keys/macrow.h"
#include "platform/accessnotes.h"
#include "shell/app.h"
#include "shell/statusline.h"
#include "support/fakes.h"
#include "support/qtwait.h"
#include "text/readable.h"
#include "traffic/q9view.h"

namespace kx90 {
namespace {

struct heard {
  QAccessible::Event type;
  QObject* object;
  QString text;  // the new text of a text update
};

std::vector<heard>* g_heard = nullptr;

void record(QAccessibleEvent& event) {
  if (!g_heard) return;
  QString text;
  if (event.type() == QAccessible::TextUpdated) {
    text = static_cast<QAccessibleTextUpdateEvent&>(event).textInserted();
  }
  // A display line is no object of its own; its display stands for it.
  QObject* object = event.object();
  if (!object && event.accessibleInterface() && event.accessibleInterface()->parent()) {
    object = event.accessibleInterface()->parent()->object();
  }
  g_heard->push_back({event.type(), object, text});
}

struct AccessibilityTest : ::testing::Test {
  testing::tempfolder folder;
  std::unique_ptr<app> program;
  std::vector<heard> events;

  void SetUp() override {
    setaccessiblerecorder(record);
    g_heard = &events;
  }
  void TearDown() override {
    g_heard = nullptr;
    program.reset();
    setaccessiblerecorder({});
  }
  void start(int model) {
    std::ofstream(folder.path() / "KX-90.ini") << "keyboard\n" << model << "\nserport0\nnone\n";
    program =
        std::make_unique<app>(*static_cast<kxapp*>(QCoreApplication::instance()), folder.path());
    program->start();
    QCoreApplication::processEvents();
  }
  std::vector<macrok*> shownkeys() {
    std::vector<macrok*> keys;
    main& m = program->mainwindow();
    for (int i = 0; i < controlset::kMacroKeys; ++i) {
      if (m.macrokey(i)->isVisible()) keys.push_back(m.macrokey(i));
    }
    for (int i = 0; i < controlset::kNumKeys; ++i) {
      if (m.numbk(i)->isVisible()) keys.push_back(m.numbk(i));
    }
    return keys;
  }
  // The frames a press leaves queued for the keyboard, taken off the queue.
  std::vector<std::string> queued() {
    std::vector<std::string> frames;
    for (const auto& f : program->protocol().q9next) frames.push_back(testing::tohex(f));
    program->protocol().q9next.clear();
    return frames;
  }
  std::size_t count(QAccessible::Event type, const QObject* object) const {
    return std::count_if(events.begin(), events.end(),
                         [&](const heard& h) { return h.type == type && h.object == object; });
  }
};

QAccessibleInterface* iface(QObject* o) {
  return QAccessible::queryAccessibleInterface(o);
}

QString name(QAccessibleInterface* i) {
  return i->text(QAccessible::Name);
}

void walk(QAccessibleInterface* i, const std::function<void(QAccessibleInterface*)>& visit) {
  visit(i);
  for (int c = 0; c < i->childCount(); ++c) {
    if (QAccessibleInterface* child = i->child(c)) walk(child, visit);
  }
}

const struct modelcase {
  int model;
  std::vector<QString> lines;
} kModels[] = {
    {0, {"The Display will update when connected", "Fit FTDI Driver or Sel Port View/Prefer"}},
    {1, {"The Display will update when connected", "Fit FTDI Driver or Sel Port View/Prefer"}},
    {2, {"Timecode", "Error Message"}},
    {3, {"Timecode", "Error Message"}},
    {4, {"The Display will update when connected", "Fit FTDI Driver or Sel Port View/Prefer"}},
};

// Every shown key is a named push button with "Press"; a key with a LED is
// checkable, checked while lit, and says "lit" or "dark". The display is one
// text object per line, and no display cell is left in the tree as a piece.
TEST_F(AccessibilityTest, EveryShownControlHasANameRoleStateAndAction) {
  for (const modelcase& c : kModels) {
    SCOPED_TRACE(c.model);
    start(c.model);
    main& m = program->mainwindow();
    const std::vector<macrok*> keys = shownkeys();
    ASSERT_FALSE(keys.empty());
    for (macrok* k : keys) {
      QAccessibleInterface* i = iface(k);
      ASSERT_NE(i, nullptr);
      EXPECT_EQ(i->role(), QAccessible::Button);
      const QString want = QString::fromStdString(cleanline(k->caption));
      EXPECT_EQ(name(i), want.isEmpty() ? QString::number(k->Index) : want);
      const QStringList actions =
          k->fmacro ? QStringList{"Press", "Edit macro"} : QStringList{"Press"};
      EXPECT_EQ(i->actionInterface()->actionNames(), actions);
      EXPECT_EQ(i->state().checkable, k->fled);
      EXPECT_EQ(i->state().checked, k->fled && k->lit);
      EXPECT_EQ(i->text(QAccessible::Description), k->fled ? "dark" : "");
      EXPECT_EQ(i->parent()->object(), m.panel());
    }
    QAccessibleInterface* display = iface(m.Rectangle1());
    ASSERT_EQ(display->childCount(), static_cast<int>(c.lines.size()));
    for (int l = 0; l < display->childCount(); ++l) {
      QAccessibleInterface* line = display->child(l);
      EXPECT_EQ(line->role(), QAccessible::StaticText);
      EXPECT_EQ(line->textInterface()->text(0, -1), c.lines[l]);
      EXPECT_EQ(line->parent(), display);
      EXPECT_EQ(display->indexOfChild(line), l);
    }
    QAccessibleInterface* panel = iface(m.panel());
    for (int ch = 0; ch < panel->childCount(); ++ch) {
      for (int cell = 0; cell < controlset::kCells; ++cell) {
        EXPECT_NE(panel->child(ch)->object(), m.Line1(cell));  // no eight-character pieces
      }
      EXPECT_EQ(panel->indexOfChild(panel->child(ch)), ch);
    }
    EXPECT_EQ(name(iface(m.jogwheel())), "Jog wheel");
    program.reset();
  }
}

// The action presses and releases as the mouse does: the same frames in the
// same order, the LED toggled alike; a key without a LED sends its press only.
TEST_F(AccessibilityTest, PressActionQueuesTheFramesOfAClick) {
  for (const modelcase& c : kModels) {
    SCOPED_TRACE(c.model);
    start(c.model);
    queued();
    for (macrok* k : shownkeys()) {
      const bool lit = k->lit;
      QTest::mousePress(k, Qt::LeftButton, {}, QPoint(5, 5));
      QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(5, 5));
      const std::vector<std::string> mouse = queued();
      ASSERT_FALSE(mouse.empty());
      iface(k)->actionInterface()->doAction("Press");
      EXPECT_EQ(queued(), mouse) << k->Name << k->Index;
      EXPECT_EQ(k->lit, lit);  // toggled twice
      EXPECT_EQ(mouse.size(), k->fled ? 2u : 1u);
    }
    program.reset();
  }
}

// A LED change is told once as a checked-state change; the display is told
// only when a line reads differently, not on each repeat of the same text.
TEST_F(AccessibilityTest, LedAndDisplayChangesAreToldOnce) {
  for (const modelcase& c : kModels) {
    SCOPED_TRACE(c.model);
    start(c.model);
    main& m = program->mainwindow();
    int led = 0;
    while (!m.macrokey(led)->fled || !m.macrokey(led)->isVisible()) ++led;
    macrok* key = m.macrokey(led);
    QAccessibleInterface* display = iface(m.Rectangle1());
    display->child(0);
    events.clear();
    m.setlit(led, true);
    m.setlit(led, true);
    EXPECT_EQ(count(QAccessible::StateChanged, key), 1u);
    EXPECT_EQ(iface(key)->text(QAccessible::Description), "lit");
    EXPECT_TRUE(iface(key)->state().checked);
    for (int poll = 0; poll < 3; ++poll) m.controller().lcddata(0, "  CUE 12\r");
    std::vector<QString> told;
    for (const heard& h : events) {
      if (h.type == QAccessible::TextUpdated) told.push_back(h.text);
    }
    ASSERT_EQ(told.size(), 1u);
    const bool graphic = c.lines[0] == "Timecode";
    const QString first = graphic ? display->child(1)->text(QAccessible::Name)
                                  : display->child(0)->text(QAccessible::Name);
    EXPECT_EQ(told[0], first);
    EXPECT_TRUE(first.startsWith("CUE 12")) << first.toStdString();
    program.reset();
  }
}

TEST_F(AccessibilityTest, WindowRolesAndTheStatusLine) {
  start(0);
  EXPECT_EQ(iface(&program->mainwindow())->role(), QAccessible::Window);
  EXPECT_EQ(iface(&program->preferences())->role(), QAccessible::Dialog);
  EXPECT_EQ(iface(&program->setup())->role(), QAccessible::Dialog);
  EXPECT_EQ(iface(&program->trafficview())->role(), QAccessible::Window);

  // The status line is found in the main window, named by its text, and
  // tells of a new text once.
  statusline& line = program->watch().line();
  QAccessibleInterface* status = nullptr;
  walk(iface(&program->mainwindow()), [&](QAccessibleInterface* i) {
    if (i->role() == QAccessible::StatusBar) status = i;
  });
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->object(), &line);
  EXPECT_EQ(status->parent()->indexOfChild(status), status->parent()->childCount() - 1);
  EXPECT_EQ(name(status), line.text());
  events.clear();
  line.settext("Answering");
  line.settext("Answering");
  EXPECT_EQ(count(QAccessible::NameChanged, &line), 1u);
  EXPECT_EQ(name(status), "Answering");
}

// The setup window: the category keys are page tabs, the lit one selected;
// each menu is a list named by its title whose choices are selectable items,
// and pressing a choice picks it as a click does.
TEST_F(AccessibilityTest, SetupCategoriesAndChoices) {
  start(0);
  Configw& setup = program->setup();
  program->ViewSetupMenu_Action();
  QAccessibleInterface* second = iface(setup.cbk(1));
  EXPECT_EQ(second->role(), QAccessible::PageTab);
  EXPECT_EQ(name(second), QString::fromStdString(setup.cbk(1)->caption));
  EXPECT_FALSE(second->state().selected);
  second->actionInterface()->doAction("Press");
  EXPECT_TRUE(setup.cbk(1)->lit);
  EXPECT_TRUE(second->state().selected);
  EXPECT_FALSE(iface(setup.cbk(0))->state().selected);

  cbmenu* menu = setup.cmb(0);
  QAccessibleInterface* list = iface(menu);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(name(list), QString::fromStdString(menu->caption));
  ASSERT_EQ(list->childCount(), static_cast<int>(menu->array1.size()));
  ASSERT_GE(list->childCount(), 2);
  const int other = menu->itemindex == 0 ? 1 : 0;
  QAccessibleInterface* choice = list->child(other);
  EXPECT_EQ(choice->role(), QAccessible::ListItem);
  EXPECT_FALSE(choice->text(QAccessible::Name).contains('\\'));
  EXPECT_FALSE(choice->state().selected);
  events.clear();
  choice->actionInterface()->doAction("Press");
  EXPECT_EQ(menu->itemindex, other);
  EXPECT_TRUE(choice->state().selected);
  EXPECT_EQ(count(QAccessible::StateChanged, menu), 2u);  // the old choice and the new

  // From the keyboard: back to the first choice and picked by Space.
  events.clear();
  menu->setFocus();
  for (int step = 0; step < other; ++step) QTest::keyClick(menu, Qt::Key_Left);
  if (other == 0) QTest::keyClick(menu, Qt::Key_Right);
  QTest::keyClick(menu, Qt::Key_Space);
  EXPECT_NE(menu->itemindex, other);
  EXPECT_EQ(count(QAccessible::StateChanged, menu), 2u);

  // Filled from what the keyboard holds: the lit choice is told again.
  events.clear();
  setup.Menuwrite();
  EXPECT_GE(count(QAccessible::StateChanged, menu), 1u);
}

// "show Cyclic" is a toggle: its action lights and darkens it, and says so.
TEST_F(AccessibilityTest, ShowCyclicIsAToggle) {
  start(0);
  cbkey* cyclic = program->trafficview().cyshow;
  QAccessibleInterface* i = iface(cyclic);
  EXPECT_EQ(i->role(), QAccessible::Button);
  EXPECT_EQ(name(i), "show Cyclic");
  EXPECT_TRUE(i->state().checkable);
  const bool before = cyclic->lit;
  events.clear();
  i->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(cyclic->lit, !before);
  EXPECT_EQ(i->state().checked, !before);
  EXPECT_EQ(count(QAccessible::StateChanged, cyclic), 1u);
}

// A key with a macro offers its editor; the action opens it as a right
// click does, once the caller has returned.
TEST_F(AccessibilityTest, EditMacroActionOpensTheEditor) {
  start(0);
  macrok* key = program->mainwindow().macrokey(0);
  ASSERT_TRUE(key->fmacro);
  QWidget* opened = nullptr;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      opened = QApplication::activeModalWidget();
      if (opened) opened->close();
    });
  });
  iface(key)->actionInterface()->doAction("Edit macro");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // not yet
  EXPECT_TRUE(testing::waitfor([&] { return opened != nullptr; }));
  EXPECT_NE(dynamic_cast<macrow*>(opened), nullptr);
}

std::vector<QAccessibleInterface*> focusedobjects(app& program) {
  std::vector<QAccessibleInterface*> found;
  for (QWidget* w : std::initializer_list<QWidget*>{&program.mainwindow(), &program.preferences(),
                                                    &program.setup(), &program.trafficview()}) {
    walk(iface(w), [&](QAccessibleInterface* i) {
      // After rows come in above it, the toolkit's table can hold two
      // interfaces for one cell; it is one object all the same.
      const auto same = [i](QAccessibleInterface* f) {
        return f == i ||
               (f->parent() == i->parent() && f->role() == i->role() && f->rect() == i->rect() &&
                f->text(QAccessible::Name) == i->text(QAccessible::Name));
      };
      if (i->state().focused && std::none_of(found.begin(), found.end(), same)) found.push_back(i);
    });
  }
  return found;
}

// One object is focused at a time: a list's current row and a tab bar's
// current tab count only while their view has the focus. A tab stands in for
// its bar; the traffic list is told focused together with its current row, as
// the toolkit tells every item view, and nothing in any other window is.
TEST_F(AccessibilityTest, OneObjectIsFocusedAtATime) {
  start(0);
  q9view& traffic = program->trafficview();
  prefw& prefs = program->preferences();
  traffic.show();
  prefs.show();
  auto* rows = static_cast<trafficmodel*>(traffic.q9list->model());
  for (int n = 0; n < 3; ++n) rows->addevent("Port opened");
  rows->publish();
  ASSERT_GT(rows->rowCount(), 0);
  traffic.q9list->setFocus();
  traffic.q9list->setCurrentIndex(rows->index(rows->rowCount() - 1, 0));
  prefs.fjog()->setCurrentIndex(prefs.fjog()->count() - 1);

  const struct focuscase {
    const char* name;
    QWidget* focus;
    bool viewtoo;  // the view itself is told focused as well as its current item
    bool item;     // the current item of the focused widget is focused
  } cases[] = {
      {"panel key", program->mainwindow().macrokey(0), true, false},
      {"panel's scrolled view", program->mainwindow().centralWidget(), true, false},
      {"traffic list", traffic.q9list, true, true},
      {"tab bar", prefs.fjog(), false, true},
      {"show Cyclic", traffic.cyshow, true, false},
      {"traffic list again", traffic.q9list, true, true},
  };
  for (const focuscase& c : cases) {
    SCOPED_TRACE(c.name);
    c.focus->activateWindow();
    c.focus->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing::waitfor([&] { return c.focus->hasFocus(); }));
    std::vector<QAccessibleInterface*> want;
    if (c.viewtoo) want.push_back(iface(c.focus));
    if (c.item) {
      for (QAccessibleInterface* f : focusedobjects(*program)) {
        if (f->parent() && f->parent()->object() == c.focus) want.push_back(f);
      }
    }
    EXPECT_EQ(focusedobjects(*program), want);
    EXPECT_EQ(want.size(), c.viewtoo && c.item ? 2u : 1u);
  }
  // The list's row came back where it was.
  EXPECT_EQ(traffic.q9list->currentIndex().row(), rows->rowCount() - 1);
}

}  // namespace
}  // namespace kx90
