#include "platform/qt/MenuPlace.h"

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

// The global point of `at` in `owner`, with a keeper for the menu's opening there.
QPoint Keep(QMenu *menu, const QWidget *owner, QPoint at)
{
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
