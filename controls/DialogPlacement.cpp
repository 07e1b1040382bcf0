#include "controls/DialogPlacement.h"

#include "platform/qt/WaylandDialogs.h"
#include "platform/qt/WindowPlace.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace {

QPointer<QWidget> &MainOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

// The frame a window of this kind got from the window manager last (none until one is known).
QHash<int, QMargins> &KnownFrames()
{
    static QHash<int, QMargins> frames;
    return frames;
}

// Set on a window placed before its frame was known: the frame it was placed with, and where its
// client area was asked to stand.
constexpr char kAssumedFrame[] = "_zk_assumedFrame";
constexpr char kAskedAt[] = "_zk_askedAt";
// Set on a window whose frame was still not made after the wait: placed once more when the frame
// comes, if it still stands where it was placed.
constexpr char kLateFrame[] = "_zk_lateFrame";
// Set on a widget placed before it had a window: placed again when its window is made.
constexpr char kCentreWhenShown[] = "_zk_centreWhenShown";

QMargins ExpectedFrame(const QWidget &w)
{
    const auto known = KnownFrames().constFind(int(w.windowType()));
    if (known != KnownFrames().cend())
        return *known;
    const QWindow *handle = w.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The frame the window stands centred on, where the window system has it, and the free area it
// stays in.
void OwnerAndArea(const QWidget &w, QRect &over, QRect &area)
{
    over = QRect();
    if (const QWidget *parent = w.parentWidget()) {
        over = ReportedPlace(*parent).FrameRect();
    } else if (const QWindow *handle = w.windowHandle(); handle && handle->transientParent()) {
        const QWindow *owner = handle->transientParent();
        const QWidget *ownerWidget = QWidget::find(owner->winId());
        over = ownerWidget ? ReportedPlace(*ownerWidget).FrameRect() : owner->frameGeometry();
    }
    QScreen *screen = over.isValid() ? QGuiApplication::screenAt(over.center()) : nullptr;
    if (!screen)
        screen = w.screen();
    area = screen ? screen->availableGeometry() : QRect();
    if (!over.isValid())
        over = area;
}

class CDialogPlacement final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!o->isWindowType())
            return false;
        auto &window = *static_cast<QWindow *>(o);
        if (e->type() == QEvent::Show)
            Shown(window);
        else if (e->type() == QEvent::Expose)
            Exposed(window);
        else if (e->type() == QEvent::Hide)
            window.setProperty(kLateFrame, QVariant());
        // A window manager that frames a window reparents and moves it, and the window is drawn
        // again: the frame may have come.
        if ((e->type() == QEvent::Move || e->type() == QEvent::Expose) && window.property(kLateFrame).isValid())
            QMetaObject::invokeMethod(
                qApp, [w = QPointer<QWindow>(&window)] { LateFrameMayHaveCome(w); }, Qt::QueuedConnection);
        return false;
    }

private:
    // A window is about to be mapped: after the widget's own show handling (where Qt placed a
    // dialog of its own) and before the window system sees it.
    static void Shown(QWindow &window)
    {
        QWidget *widget = QWidget::find(window.winId());
        if (widget && widget->property(kCentreWhenShown).toBool()) {
            widget->setProperty(kCentreWhenShown, QVariant());
            CentreOnOwner(*widget);
            return;
        }
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog || !dialog->isWindow())
            return;
        // Where the compositor places windows (Wayland), a modal dialog is one it centres on its
        // parent: told once the window's surface is made, before its first picture.
        if (dialog->isModal())
            QMetaObject::invokeMethod(
                qApp, [w = QPointer<QWindow>(&window)] {
                    if (w && w->isVisible())
                        TellTheCompositorItIsAModalDialog(*w);
                },
                Qt::QueuedConnection);
        // A dialog its code placed keeps its place.
        if (dialog->testAttribute(Qt::WA_Moved))
            return;
        CentreOnOwner(*dialog);
        // Not a place of its code's: the next showing centres it again.
        dialog->setAttribute(Qt::WA_Moved, false);
    }

    // A placed window is up: its frame is known now, or once the window manager has made it. The
    // next window of its kind takes that frame at once; this one is placed again where its frame
    // differs from the one assumed and it still stands where it was placed.
    static void Exposed(QWindow &window)
    {
        const QVariant assumed = window.property(kAssumedFrame);
        if (!assumed.isValid() || !window.isExposed())
            return;
        window.setProperty(kAssumedFrame, QVariant());
        const QPoint askedAt = window.property(kAskedAt).toPoint();
        window.setProperty(kAskedAt, QVariant());
        QPointer<QWidget> w = QWidget::find(window.winId());
        // Not from inside the window system's event: the move is one of its own.
        QMetaObject::invokeMethod(
            qApp, [w, frame = assumed.value<QMargins>(), askedAt] { FrameKnown(w, frame, askedAt, 0); },
            Qt::QueuedConnection);
    }

    static void FrameKnown(const QPointer<QWidget> &w, QMargins assumed, QPoint askedAt, int tries)
    {
        if (!w || !w->isVisible())
            return;
        const WindowPlace place = ReportedPlace(*w);
        // kwin frames a window a moment after it shows, and puts it into its frame at the screen's
        // corner before it moves the frame where the window was asked to stand: its frame and place
        // are looked at again shortly, for a second at most.
        constexpr int kTries = 40, kIntervalMs = 25;
        const bool asAsked = StandsAsAsked(place, assumed, askedAt);
        if ((!place.frameKnown || !asAsked) && tries < kTries) {
            QTimer::singleShot(kIntervalMs, qApp,
                               [w, assumed, askedAt, tries] { FrameKnown(w, assumed, askedAt, tries + 1); });
            return;
        }
        // Still none (a window manager held up): nothing is learnt of the frame yet, the one
        // known of its kind stays, and the window is placed once more when its frame comes (its
        // window manager moves it then), unless someone else has moved it by then.
        if (!place.frameKnown) {
            if (QWindow *handle = w->windowHandle(); handle && asAsked)
                handle->setProperty(kLateFrame, QVariantList{QVariant::fromValue(assumed), askedAt});
            return;
        }
        KnownFrames().insert(int(w->windowType()), place.frame);
        // Placed again by its real frame, unless someone else (another client, the window
        // manager) has moved it since: where they put it stands.
        if (place.frame != assumed && asAsked)
            CentreOnOwner(*w);
    }

    // Whether the window stands where the program asked: its client area there, or its frame's
    // corner there by the frame it assumed (a window manager takes either, by the window's
    // gravity), within a pixel of rounding at a fractional scale.
    static bool StandsAsAsked(const WindowPlace &place, QMargins assumed, QPoint askedAt)
    {
        const auto near = [](QPoint a, QPoint b) {
            return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
        };
        if (near(place.client.topLeft(), askedAt))
            return true;
        return place.frameKnown &&
               near(place.FrameRect().topLeft(), askedAt - QPoint(assumed.left(), assumed.top()));
    }

    // A window whose frame came after the wait, moved or drawn again: once the frame is there, it
    // is learnt for its kind and the window is centred with it, unless someone else moved it
    // since it was placed (as after the wait: kwin may still be moving its new frame into place).
    static void LateFrameMayHaveCome(const QPointer<QWindow> &window)
    {
        if (!window)
            return;
        const QVariantList mark = window->property(kLateFrame).toList();
        QWidget *w = QWidget::find(window->winId());
        if (mark.size() != 2 || !w || !w->isVisible()) {
            window->setProperty(kLateFrame, QVariant());
            return;
        }
        const QMargins assumed = mark[0].value<QMargins>();
        const QPoint askedAt = mark[1].toPoint();
        const WindowPlace place = ReportedPlace(*w);
        const bool asAsked = StandsAsAsked(place, assumed, askedAt);
        if (!place.frameKnown && asAsked)
            return;  // not framed yet
        window->setProperty(kLateFrame, QVariant());
        if (!place.frameKnown)
            return;  // moved by someone else before it was framed
        FrameKnown(w, assumed, askedAt, 0);
    }
};

}  // namespace

void SetMainOwner(QWidget *widget) { MainOwner() = widget; }

QWidget *DialogOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *main = MainOwner();
    return main ? main->window() : nullptr;
}

QPoint CentredFrameOrigin(const QRect &over, QSize size, const QRect &area)
{
    const auto place = [](int from, int span, int size, int areaFrom, int areaSpan) {
        const int centred = from + (span - size) / 2;
        // Within the area where it fits; its top or left edge in it where it does not.
        return std::max(areaFrom, std::min(centred, areaFrom + areaSpan - size));
    };
    if (!area.isValid())
        return QPoint(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2);
    return QPoint(place(over.x(), over.width(), size.width(), area.x(), area.width()),
                  place(over.y(), over.height(), size.height(), area.y(), area.height()));
}

void CentreOnOwner(QWidget &w)
{
    if (!w.isWindow())
        return;
    QRect over, area;
    OwnerAndArea(w, over, area);
    if (!over.isValid())
        return;
    const QMargins frame = ExpectedFrame(w);
    const QPoint origin = CentredFrameOrigin(over, w.size().grownBy(frame), area);
    if (!w.testAttribute(Qt::WA_WState_Created)) {
        // No window yet: the window system takes the position as the frame's corner. Placed
        // again by its client area once the window is made (when shown, with the placement).
        w.move(origin);
        w.setProperty(kCentreWhenShown, true);
        return;
    }
    // move() takes the frame's corner by the frame Qt knows of, which may be none yet.
    const QPoint client = origin + QPoint(frame.left(), frame.top());
    w.move(client - (w.geometry().topLeft() - w.pos()));
    if (QWindow *handle = w.windowHandle(); handle && !handle->isExposed()) {
        handle->setProperty(kAssumedFrame, QVariant::fromValue(frame));
        handle->setProperty(kAskedAt, client);
    }
}

void ForgetLearntFrames() { KnownFrames().clear(); }

void InstallDialogPlacement()
{
    static QPointer<CDialogPlacement> installed;
    if (installed || !qApp)
        return;
    installed = new CDialogPlacement(qApp);
    qApp->installEventFilter(installed);
}
