#include "app/MainFrm.h"

#include "app/ChildFrm.h"
#include "platform/GlobalData.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/Language.h"
#include "platform/qt/ScreenChanges.h"
#include "platform/qt/ScreenFit.h"
#include "platform/qt/SurfaceOutputs.h"
#include "platform/qt/WaylandOutputs.h"
#include "platform/qt/WindowMessages.h"
#include "platform/qt/WindowHolds.h"
#include "platform/qt/WindowPlace.h"
#include "res/Skins.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

CMainFrame::CMainFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CMainFrame"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(Skins::Palette::Background));
    setPalette(pal);
    setAutoFillBackground(true);
    PreCreateWindow();

    auto *table = CMessageTable::Ensure(this);
    table->On(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
        switch (LOWORD(w)) {
        case ID_CAPTION_MODE1: OnOpenMainView1(); return 0;
        case ID_CAPTION_MODE2: OnOpenMainView2(); return 0;
        case ID_SHOW_CAPTION_VIEW: OnOpenCaptionView(); return 0;
        default: return 0;
        }
    });

    // A screen that comes, goes, becomes the primary one or changes its resolution is the
    // display change of this window.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (QScreen *screen : QGuiApplication::screens())
            WatchScreen(screen);
        connect(gui, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            WatchScreen(screen);
            OnDisplayChange();
        });
        connect(gui, &QGuiApplication::screenRemoved, this, [this](QScreen *screen) {
            m_desktopRatios.erase(screen);
            OnDisplayChange();
        });
        connect(gui, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *) { OnDisplayChange(); });
    }
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::WatchScreen(QScreen *screen)
{
    m_desktopRatios[screen] = CScreenFit::DesktopRatio(screen);
    connect(screen, &QScreen::geometryChanged, this, [this, screen](const QRect &) { OnScreenGeometryChanged(screen); });
    // A desktop DPI that changes under a factor of the program's own changes no ratio by itself.
    // Qt tells it before the screen's geometry follows (and not always with a change of geometry):
    // the fit waits for that. The desktop's ratio is the one of the change told: by the time the
    // fit runs the desktop may be amid its next change (a Wayland output's scale comes before its
    // size), whose geometry change is then still a change of scale.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this, screen](qreal) {
        if (m_fitting)
            return;
        const qreal told = CScreenFit::DesktopRatio(screen);
        QMetaObject::invokeMethod(
            this,
            [this, screen, told] {
                if (m_desktopRatios.count(screen))
                    m_desktopRatios[screen] = told;
                FitToScreens(true);
            },
            Qt::QueuedConnection);
    });
}

bool CMainFrame::IsScaleChange(qreal ratioBefore, qreal ratioAfter)
{
    return !qFuzzyCompare(ratioBefore, ratioAfter);
}

void CMainFrame::OnScreenGeometryChanged(QScreen *screen)
{
    if (m_fitting)
        return;  // the program's own factor, taken in by FitToScreens
    const qreal now = CScreenFit::DesktopRatio(screen);
    const auto known = m_desktopRatios.find(screen);
    const bool scaleChange = known != m_desktopRatios.end() && IsScaleChange(known->second, now);
    m_desktopRatios[screen] = now;
    if (!scaleChange) {
        OnDisplayChange();
        return;
    }
    // The desktop's scale changed: the window keeps its size in logical pixels and takes the
    // largest ratio at or below the new scale that fits; its skins are drawn at that ratio.
    FitToScreens(true);
}

void CMainFrame::FitToScreens(bool keepOnScreen)
{
    m_fitting = true;
    const bool refitted = CScreenFit::Refit(minimumSize());
    if (refitted && windowHandle())
        GiveWindowSystemTheSize();
    m_fitting = false;
    // Where the window system lets a program place its windows, it stays inside the screen's
    // available area.
    if (QScreen *screen = this->screen(); keepOnScreen && screen && isVisible()) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(frameGeometry()))
            move(CentredOrigin(area, size()));
    }
    update();
}

void CMainFrame::TakeTheScreensScale()
{
    QWindow *window = windowHandle();
    if (!window || !isVisible() || isMinimized() || !DrawsAtAnotherScaleThanItsScreen(*window))
        return;
    // Qt's Wayland platform takes an output's scale for a window only where it makes its own
    // window or the window's surface enters another output: a window whose output changed its
    // scale would go on drawing at the old one, blown up by the compositor. Its platform window
    // is made again, at the output's scale, and the compositor places it as a window that opens.
    hide();
    window->destroy();
    show();
    m_windowRatio = window->devicePixelRatio();
    clearMask();
    setMask(QRegion(VisibleRect(size())));
    update();
}

void CMainFrame::GiveWindowSystemTheSize()
{
    const QSize fixed = minimumSize();
    const qreal ratio = windowHandle() ? windowHandle()->devicePixelRatio() : 1;
    // Where the window system has it at that size already (a pixel of a window manager's rounding
    // aside: some keep a size to the step Qt states, 2 pixels at 1.5), no size between is shown.
    const std::optional<NativeWindowState> native = NativeStateOf(*this);
    const QScreen *on = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!native || !on || !HasItsSizeOn(*on, native->client.size(), fixed)) {
        setFixedSize(fixed.width() - 1, fixed.height());
        setFixedSize(fixed);
    }
    if (windowHandle())
        m_windowRatio = ratio;
}

void CMainFrame::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    QWindow *window = windowHandle();
    // The outputs the surface stands on, once it is made (the window's first showing, and each one
    // after a hide: a new surface).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QWindow *shown = windowHandle())
                WatchSurfaceOutputs(*shown, this, [this] { FollowTheOutputEnteredLast(); });
        },
        Qt::QueuedConnection);
    if (!window || m_watchingWindowScreen)
        return;
    m_watchingWindowScreen = true;
    m_windowRatio = window->devicePixelRatio();
    window->setBaseSize(baseSize());  // the widget's is not passed on to a window made after it
    // A screen of another ratio: Qt tells of it once the program placed the window there (X11), or
    // as the compositor says (Wayland).
    connect(window, &QWindow::screenChanged, this, [this](QScreen *) {
        QMetaObject::invokeMethod(this, [this] { OnWindowScreenChanged(); }, Qt::QueuedConnection);
    });
    // Under X11 the program places the window for a screen of another ratio itself.
    KeepScreenChangesFromQt(*this, [this](bool dragged) { OnMovedToAnotherRatio(dragged); });
    WhenWaylandOutputsTell(this, [this] { OnOutputsTold(); });
}

void CMainFrame::OnOutputsTold()
{
    if (m_fitting)
        return;
    // A change that came with a new geometry of the screen was taken as that (OnScreenGeometryChanged).
    bool scaleChange = false;
    for (auto &[screen, ratio] : m_desktopRatios) {
        const qreal now = CScreenFit::DesktopRatio(screen);
        if (IsScaleChange(ratio, now)) {
            ratio = now;
            scaleChange = true;
        }
    }
    if (scaleChange) {
        FitToScreens(true);
        QMetaObject::invokeMethod(this, [this] { TakeTheScreensScale(); }, Qt::QueuedConnection);
    }
}

void CMainFrame::RefitNewScreens()
{
    // Every screen has its fitting ratio from the start or from its last change; a screen that
    // came since without a change of the display is fitted here.
    m_fitting = true;
    CScreenFit::Refit(minimumSize());
    m_fitting = false;
}

void CMainFrame::TitleDragMoves(QPointF press)
{
    const std::optional<NativeWindowState> native = NativeStateOf(*this);
    m_titleDrag = TitleDrag{press, m_windowRatio, native ? std::optional<QPoint>(native->client.topLeft()) : std::nullopt, std::nullopt, WindowManagerMove::Never};
}

void CMainFrame::TitleDragHandedOver()
{
    const std::optional<NativeWindowState> native = NativeStateOf(*this);
    if (m_titleDrag && native)
        m_titleDrag->handedOverAt = native->client.topLeft();
}

void CMainFrame::TitleDragReleasedFirst()
{
    if (m_titleDrag)
        m_titleDrag->move = WindowManagerMove::Never;
}

void CMainFrame::TitleDragDropped(bool releaseSeen, std::optional<QPoint> releasedAt, WindowManagerMove move)
{
    if (!isVisible() || !releaseSeen || !m_titleDrag) {
        m_titleDrag.reset();
        // The user's own drop, told by a press or a motion the view read: no other client holds
        // the pointer, and nothing is asked.
        if (isVisible())
            FitToItsMonitor(false);
        return;
    }
    // The drag stays under way until the window manager lets go of the pointer: a screen change
    // meanwhile is the drop's to place.
    m_titleDrag->move = move;
    WhenLetGo(*this, [this, releasedAt] {
        if (const std::optional<TitleDrag> drag = std::exchange(m_titleDrag, std::nullopt))
            PlaceTheDrop(*drag, releasedAt);
    });
}

void CMainFrame::OnWindowScreenChanged()
{
    QWindow *window = windowHandle();
    if (!screen() || !window || m_fitting)
        return;
    // The window system keeps the visible region in its own pixels: at another ratio it is given
    // again, else the part past the old ratio's region takes no clicks (Qt gives it again only at
    // a change of the window's size).
    // On Wayland the surface's next commit shows its last picture at the new scale until a new one
    // comes (at 2 after 1 half its size, and sway sizes the window so): it is painted anew first,
    // as Qt paints a window whose screen changed. Qt does so itself where the screen changed, not
    // where the output's scale beneath the same screen did (FollowTheOutputEnteredLast).
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        !qFuzzyCompare(window->devicePixelRatio(), m_windowRatio))
        emit window->screenChanged(window->screen());
    clearMask();
    setMask(QRegion(VisibleRect(size())));
    RefitNewScreens();
    if (qFuzzyCompare(window->devicePixelRatio(), m_windowRatio)) {
        // At the ratio its size was given at: the program's own placing, or a drag that came back.
        update();
        return;
    }
    if (!isVisible() || !NativeStateOf(*this)) {
        // Where the compositor places windows (Wayland) only the size is the program's.
        GiveWindowSystemTheSize();
        update();
        return;
    }
    OnMovedToAnotherRatio(false);
}

void CMainFrame::FollowTheOutputEnteredLast()
{
    QWindow *window = windowHandle();
    if (!window || m_fitting)
        return;
    if (QScreen *entered = OutputEnteredLast(*window); entered && entered != window->screen()) {
        window->setScreen(entered);  // told by screenChanged: the window is fitted there
        return;
    }
    // Qt took the output's scale once the surface left the output it entered first.
    if (!qFuzzyCompare(window->devicePixelRatio(), m_windowRatio))
        OnWindowScreenChanged();
}

void CMainFrame::OnMovedToAnotherRatio(bool dragged)
{
    if (!isVisible() || m_fitting)
        return;
    RefitNewScreens();
    if (m_titleDrag)
        return;  // the view's drag, placed at the drop
    if (HeldByAnother(*this))
        return;  // under another client's hand, as the X server says now: told again once it lets go
    // Where the program placed it for that screen's ratio since (its request may still be on its
    // way through the window manager), nothing is left to do.
    const std::optional<NativeWindowState> native = NativeStateOf(*this);
    const QScreen *on = native ? ScreenAtNative(native->client.center()) : nullptr;
    if (!on || qFuzzyCompare(on->devicePixelRatio(), m_windowRatio))
        return;
    FitToItsMonitor(dragged);
}

void CMainFrame::PlaceTheDrop(const TitleDrag &drag, std::optional<QPoint> releasedAt)
{
    const WindowManagerMove move = drag.move;
    std::optional<NativeWindowState> native = NativeStateOf(*this);
    if (!native)
        return;
    // The pointer where the button came up: a busy program reads the release late, and the
    // pointer may have gone on meanwhile.
    if (releasedAt)
        native->pointer = *releasedAt;
    const QSize fixed = minimumSize();
    // The window as pressed with its press point under the pointer: the monitor it goes to does not
    // depend on a size it took on the way.
    const QRect pressed(native->pointer - (drag.press * drag.ratio).toPoint(), fixed * drag.ratio);
    QScreen *target = ScreenAtNative(pressed.center());
    if (!target)
        return;
    if (qFuzzyCompare(target->devicePixelRatio(), drag.ratio)) {
        // Dropped on a monitor of the ratio it was pressed at (the one that holds the centre, or
        // the nearest where none does): where the window manager or the view moved it, it stays,
        // past an edge too (the user put it there, and the pointer, which cannot leave the
        // screen, is over its title strip), and at the size the window manager keeps it at (icewm
        // keeps it below its task bar). Only where nothing but the drag moved it does the press
        // point go under the pointer (within a pixel: the ratio's rounding): the window manager
        // never took the pointer and it still stands where the drag or the handed-over move began
        // (one that takes the pointer only after the release saw none of the drag's motions), or
        // it still stands where the drag began (the window manager's move saw none of the drag's
        // motions, or none it follows: metacity takes no motion back onto the point its move
        // began at; a paused drag of a window past the screen's edges, which the hand-over leaves
        // where it stands). Where the view followed the pointer first and the window manager
        // then held it, the window stands where the view's drag and the window manager's rules
        // left it (openbox holds it at the screen's top edge).
        const std::optional<QPoint> from = move == WindowManagerMove::Never && drag.handedOverAt ? drag.handedOverAt : drag.startedAt;
        const bool stands = from && (native->client.topLeft() - *from).manhattanLength() <= 1;
        if (stands && HasItsSizeOn(*target, native->client.size(), fixed) &&
            (native->client.topLeft() - pressed.topLeft()).manhattanLength() > 1)
            PlaceWindowAt(*this, QRect(pressed.topLeft(), native->client.size()));
        return;
    }
    Settle(*target, native->client, pressed, native->pointer);
}

void CMainFrame::FitToItsMonitor(bool aroundPointer)
{
    const std::optional<NativeWindowState> native = NativeStateOf(*this);
    if (!native)
        return;
    QScreen *target = ScreenAtNative(native->client.center());
    if (!target)
        return;
    // At its size there and on that monitor: it stands.
    if (HasItsSizeOn(*target, native->client.size(), minimumSize()) &&
        NativeRectOf(*target, target->geometry()).contains(native->client.center()))
        return;
    Settle(*target, native->client, native->client, aroundPointer ? native->pointer : native->client.topLeft());
}

void CMainFrame::Settle(const QScreen &target, const QRect &stands, const QRect &before, QPoint anchor)
{
    const qreal ratio = target.devicePixelRatio();
    const QRect to = CScreenFit::Resized(before, minimumSize() * ratio, anchor, NativeRectOf(target, target.availableGeometry()));
    if (to != stands)
        PlaceWindowAt(*this, to);
    m_windowRatio = ratio;
    update();
}

bool CMainFrame::PreCreateWindow()
{
    // No caption, border or sizing frame: the view draws its own title strip.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    SetFixedFrame(kWidth, kHeight);
    setWindowTitle(QString::fromStdString(g_strProductName));
    return true;
}

QPoint CMainFrame::CentredOrigin(const QRect &area, QSize size)
{
    int x = area.left() + (area.width() - size.width()) / 2;
    int y = area.top() + (area.height() - size.height()) / 2;
    // Larger than the area: its top left stays on the screen.
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    return {x, y};
}

int CMainFrame::OnCreate()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(CentredOrigin(screen->availableGeometry(), size()));
    return 0;
}

QRect CMainFrame::VisibleRect(QSize size)
{
    return QRect(QPoint(0, 0), size).adjusted(kRegionMargin, kRegionMargin, -kRegionMargin, -kRegionMargin);
}

void CMainFrame::SetFixedFrame(int width, int height)
{
    // A fixed size (minimum = maximum): the skin has one size, and tiling window managers float a
    // window that says so instead of stretching it over the screen.
    setFixedSize(width, height);
    // The fixed size is also the base of the size steps Qt states at a fractional ratio (a step
    // of a logical pixel, 2 of the window system's at 1.5): without it a window manager counts
    // them from nothing, and a fitted size of an odd height (1049 at 1.5) is one it does not keep.
    setBaseSize(width, height);
    setGeometry(0, 0, width, height);
}

int CMainFrame::OnDisplayChange()
{
    // The screens get their ratios for the new size before the window system gets the size: Qt
    // gives a screen that comes, or whose monitors change, the user's factor again.
    const QSize to(kDisplayChangeWidth, kDisplayChangeHeight);
    if (!m_fitting) {
        m_fitting = true;
        CScreenFit::Refit(to);
        m_fitting = false;
    }
    // In the corner, as a display change places it, in one request of size and place: the size
    // hints take both sizes while it is placed, so that a window manager does not resize the
    // window where it stands first, and then fix the new one.
    setMinimumSize(minimumSize().boundedTo(to));
    setMaximumSize(maximumSize().expandedTo(to));
    setGeometry(QRect(QPoint(0, 0), to));
    setFixedSize(to);
    setBaseSize(to);
    if (windowHandle() && isVisible())
        GiveWindowSystemTheSize();  // where the ratio alone changed, Qt passed nothing on
    show();
    raise();
    update();
    return 1;
}

void CMainFrame::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    setMask(QRegion(VisibleRect(size())));
    PlaceChild();
}

void CMainFrame::PlaceChild()
{
    if (m_child)
        m_child->setGeometry(VisibleRect(size()));
}

void CMainFrame::changeEvent(QEvent *e)
{
    // Restored or maximised again: the product name is the window's text once more.
    if (e->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized)) {
        const int mode = g_nViewMode.load();
        if (mode == 1 || mode == 2)
            setWindowTitle(QString::fromStdString(g_strProductName));
    }
    QWidget::changeEvent(e);
}

void CMainFrame::closeEvent(QCloseEvent *e)
{
    // Closed by the window system: no question, the same tear-down as the view's close.
    if (m_onClose)
        m_onClose();
    e->accept();
}

void CMainFrame::SetViewFactories(ViewFactory mainView, ViewFactory captionView)
{
    m_mainViewFactory = std::move(mainView);
    m_captionViewFactory = std::move(captionView);
}

CChildFrame *CMainFrame::OpenChild(QWidget *view)
{
    CloseActiveChild();
    m_child = new CChildFrame(this);
    m_child->SetView(view);
    PlaceChild();
    m_child->show();
    return m_child;
}

void CMainFrame::CloseActiveChild()
{
    if (!m_child)
        return;
    // The view goes with its frame (its destructor stops what it runs), once the event that
    // asked for this is over: the start page's own button may be the one asking.
    m_child->hide();
    m_child->deleteLater();
    m_child = nullptr;
}

void CMainFrame::OpenMainView(int mode)
{
    CloseActiveChild();
    g_nViewMode = mode;
    // Both commands switch the interface to English.
    SetUiLanguage(false);
    if (m_mainViewFactory) {
        auto *child = OpenChild(nullptr);
        child->SetView(m_mainViewFactory(child));
        child->raise();
    }
    setWindowTitle(QString::fromStdString(g_strProductName));
}

void CMainFrame::OnOpenMainView1()
{
    OpenMainView(1);
}

void CMainFrame::OnOpenMainView2()
{
    OpenMainView(2);
}

void CMainFrame::OnOpenCaptionView()
{
    CloseActiveChild();
    if (m_captionViewFactory) {
        auto *child = OpenChild(nullptr);
        child->SetView(m_captionViewFactory(child));
        child->raise();
    }
    setWindowTitle(QString::fromStdString(g_strProductName));
}
