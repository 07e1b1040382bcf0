#include "platform/qt/MenuPlace.h"

#include "platform/qt/XServer.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {

// Keeps one opening of a menu on its window's screen at the point it was opened at: as the menu
// shows (before the window system is asked to show it), a placing of QMenu's within another
// screen than the window's is replaced, whatever screen the menu kept from an opening before. It
// goes when the menu hides.
class MenuScreenKeeper final : public QObject {
public:
    MenuScreenKeeper(QMenu *menu, QScreen *screen, QPoint at) : QObject(menu), m_screen(screen), m_at(at)
    {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            Place(static_cast<QWidget *>(watched));
        } else if (e->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    void Place(QWidget *menu) const
    {
        if (!m_screen || !m_screen->geometry().contains(m_at))
            return;
        if (QGuiApplication::screenAt(m_at) == m_screen)
            return;  // QMenu placed it within the window's screen
        menu->setScreen(m_screen);
        const QRect area = m_screen->availableGeometry();
        QRect placed(m_at, menu->sizeHint().boundedTo(area.size()));
        if (placed.right() > area.right())
            placed.moveRight(area.right());
        if (placed.bottom() > area.bottom())
            placed.moveBottom(area.bottom());
        placed.moveTopLeft(QPoint(qMax(placed.left(), area.left()), qMax(placed.top(), area.top())));
        menu->setGeometry(placed);
    }

    QPointer<QScreen> m_screen;
    QPoint m_at;
};

// Keeps the program's menus open where the window manager gives the focus to the window under the
// pointer (twm, whose focus follows the pointer) and a menu opened under it: the pointer leaves the
// program's window for the menu, and the window manager sets the focus to PointerRoot. The window
// that had it gets a FocusOut, and the menu's FocusIn says only that the pointer is on it, which Qt
// passes over; with no FocusIn of its windows within 100 ms Qt takes the application for
// deactivated and closes every popup. Such a FocusOut does not reach Qt while a popup of the
// program's is open, the server says the focus follows the pointer, and the window under the
// pointer is one of the program's popups: the keys still come to the program (the popup holds the
// keyboard), and the focus changed because the popup showed. A focus given to another window, or
// a pointer elsewhere, goes through, and once the popup is gone the server's next focus events
// tell Qt where the focus is. X11 only; installed with the first menu opened.
class PopupFocusKeeper final : public QAbstractNativeEventFilter {
public:
    static void Install()
    {
        static PopupFocusKeeper *keeper = nullptr;
        if (keeper)
            return;
        if (xcb_connection_t *c = xserver::Connection()) {
            keeper = new PopupFocusKeeper(c);
            QCoreApplication::instance()->installNativeEventFilter(keeper);
        }
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || (static_cast<const xcb_generic_event_t *>(message)->response_type & 0x7f) != XCB_FOCUS_OUT ||
            !QApplication::activePopupWidget())
            return false;
        const auto focusAsked = xcb_get_input_focus(m_c);
        const auto pointerAsked = xcb_query_pointer(m_c, xserver::RootOf(m_c));
        const xserver::Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(m_c, focusAsked, nullptr));
        const xserver::Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(m_c, pointerAsked, nullptr));
        if (!focus || !pointer || focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT || pointer->child == XCB_NONE)
            return false;
        const QWidget *under = QWidget::find(pointer->child);
        return under && under->windowType() == Qt::Popup;
    }

private:
    explicit PopupFocusKeeper(xcb_connection_t *c) : m_c(c) {}

    xcb_connection_t *m_c;
};

// The global point of `at` in `owner`, with a keeper for the menu's opening there.
QPoint Keep(QMenu *menu, const QWidget *owner, QPoint at)
{
    PopupFocusKeeper::Install();
    const QPoint global = owner->mapToGlobal(at);
    const QWindow *window = owner->window()->windowHandle();
    new MenuScreenKeeper(menu, window ? window->screen() : nullptr, global);
    return global;
}

}  // namespace

QAction *ExecMenuAt(QMenu *menu, const QWidget *owner, QPoint at)
{
    return menu->exec(Keep(menu, owner, at));
}

void PopupMenuAt(QMenu *menu, const QWidget *owner, QPoint at)
{
    menu->popup(Keep(menu, owner, at));
}

void PopupEditMenuAt(QLineEdit *edit, const QWidget *owner, QPoint at)
{
    if (QMenu *menu = edit->createStandardContextMenu()) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        PopupMenuAt(menu, owner, at);
    }
}

void RouteEditMenu(QLineEdit *edit)
{
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [edit](QPoint at) { PopupEditMenuAt(edit, edit, at); });
}
