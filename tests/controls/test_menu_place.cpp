// Popup menus of a window on a screen beside one whose factor is below 1 (the user's 0.75), which in
// Qt's coordinates reaches over it: the menus the program opens, a kept one at every opening and
// the edits' standard menus, stand at their point on the window's screen.
#include "controls/ChEnEdit.h"
#include "controls/NumEdit.h"
#include "platform/qt/MenuPlace.h"
#include "tests/platform/qt/ScreensApp.h"
#include "tests/support/Deadline.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The user's scale of M1 is 0.75: M1 covers 0..4000 of Qt's coordinates, M2 3000..6000.
QScreen *M2()
{
    ScreensApp({{"m1", 96}, {"m2", 96}}, [] { qputenv("QT_SCREEN_SCALE_FACTORS", "0.75;1"); });
    return QGuiApplication::screens().value(1);
}

// The menu that shows, once it shows; null when none did.
QMenu *Shown()
{
    WaitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }, kTestDeadlineMs);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void RightClick(QWidget *w, QPoint at)
{
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(MenuPlace, MenusOfAWindowBesideAScreenThatReachesOverItsOwnStandAtTheirPointOnItsScreen)
{
    QScreen *m2 = M2();
    ASSERT_NE(m2, nullptr);
    ASSERT_GT(QGuiApplication::screens().value(0)->geometry().right(), m2->geometry().left())
        << "M1 does not reach over M2";
    // The window on M2 (its centre there), its controls where M1 reaches over M2.
    QWidget window;
    window.setGeometry(m2->geometry().left() + 100, 200, 2000, 300);
    auto *button = new QWidget(&window);
    button->setGeometry(400, 20, 60, 24);
    auto *number = new CNumEdit(&window);
    number->setGeometry(20, 80, 60, 22);
    auto *name = new CChEnEdit(&window);
    name->setGeometry(20, 120, 200, 22);
    auto *plain = new QLineEdit(&window);
    plain->setGeometry(20, 160, 200, 22);
    RouteEditMenu(plain);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.isVisible() && window.screen() == m2; }, kTestDeadlineMs));

    QMenu kept(&window), waited(&window);
    for (const char *item : {"One", "Two", "Three"}) {
        kept.addAction(QString::fromLatin1(item));
        waited.addAction(QString::fromLatin1(item));
    }
    // The menu that waits for the choice opens under a button near M1's right edge in Qt's
    // coordinates, past which it reaches.
    auto *right = new QWidget(&window);
    right->setGeometry(850, 20, 60, 24);
    const QPoint under(0, button->height() + 2);
    // Looks at the menu that shows, then closes it.
    const auto look = [&](QPoint at) {
        QMenu *menu = Shown();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->screen()->name().toStdString(), m2->name().toStdString());
        EXPECT_EQ(menu->geometry().topLeft(), at)
            << menu->geometry().x() << "," << menu->geometry().y() << ", not " << at.x() << "," << at.y();
        menu->hide();
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }, kTestDeadlineMs));
    };
    struct Opening {
        const char *what;
        std::function<void()> open;  // returns once the menu shows, or once `look` closed it
        QPoint at;                   // where the menu's top left corner stands, in Qt's coordinates
        bool waits;
    };
    const Opening openings[] = {
        {"a kept menu", [&] { PopupMenuAt(&kept, button, under); }, button->mapToGlobal(under), false},
        {"a kept menu again", [&] { PopupMenuAt(&kept, button, under); }, button->mapToGlobal(under), false},
        {"a kept menu that waits", [&] { ExecMenuAt(&waited, right, under); }, right->mapToGlobal(under), true},
        {"a kept menu that waits, again", [&] { ExecMenuAt(&waited, right, under); }, right->mapToGlobal(under), true},
        {"a number edit's menu", [&] { RightClick(number, {10, 5}); }, number->mapToGlobal(QPoint(10, 5)), false},
        {"the name edit's menu", [&] { RightClick(name, {30, 5}); }, name->mapToGlobal(QPoint(30, 5)), false},
        {"a plain edit's menu", [&] { RightClick(plain, {40, 5}); }, plain->mapToGlobal(QPoint(40, 5)), false},
    };
    for (const Opening &o : openings) {
        SCOPED_TRACE(o.what);
        if (o.waits)
            QTimer::singleShot(0, [&] { look(o.at); });
        o.open();
        if (!o.waits)
            look(o.at);
    }
}
