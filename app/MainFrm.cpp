#include "app/MainFrm.h"

#include "app/ChildFrm.h"
#include "platform/GlobalData.h"
#include "platform/qt/Language.h"
#include "platform/qt/ScreenFit.h"
#include "platform/qt/WindowMessages.h"
#include "platform/qt/WindowPlace.h"
#include "res/Skins.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>

CMainFrame::CMainFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CMainFrame"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(Skins::Palette::Background));
    setPalette(pal);
    setAutoFillBackground(true);
    PreCreateWindow();
    // While a drag holds the window on another screen, the button is looked at this often.
    m_dropWait.setSingleShot(true);
    m_dropWait.setInterval(40);
    connect(&m_dropWait, &QTimer::timeout, this, [this] { OnWindowScreenChanged(); });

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
            m_screens.erase(screen);
            OnDisplayChange();
        });
        connect(gui, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *) { OnDisplayChange(); });
    }
}

CMainFrame::~CMainFrame() = default;

namespace {

// One axis of a window `length` logical pixels long at `at` on a screen whose logical coordinates
// meet its device pixels at `origin` (Qt scales a screen's coordinates from its top left): the
// place nearest `at` at which its device pixels lie within those of the logical span [begin, end).
int KeepWithin(int at, int length, int begin, int end, int origin, qreal ratio)
{
    const auto device = [&](qreal logical) { return origin + (logical - origin) * ratio; };
    const auto deviceStart = [&](int logical) { return origin + qRound((logical - origin) * ratio); };
    const int deviceLength = qRound(length * ratio);
    int place = at;
    while (place > begin && deviceStart(place) + deviceLength > device(end) + 1e-6)
        --place;
    while (deviceStart(place) < device(begin) - 1e-6)
        ++place;
    return place;
}

QSize DevicePixelsOf(const QScreen &screen)
{
    const QSizeF size = QSizeF(screen.geometry().size()) * screen.devicePixelRatio();
    return QSize(qRound(size.width()), qRound(size.height()));
}

// The screen whose device pixels hold a point of the window system's (Qt scales a screen's
// coordinates from its top left corner, which is the same in both); null for none.
QScreen *ScreenHolding(QPoint device)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (QRect(screen->geometry().topLeft(), DevicePixelsOf(*screen)).contains(device))
            return screen;
    return nullptr;
}

}  // namespace

void CMainFrame::WatchScreen(QScreen *screen)
{
    m_screens[screen] = {DevicePixelsOf(*screen), screen->devicePixelRatio()};
    connect(screen, &QScreen::geometryChanged, this, [this, screen](const QRect &) { OnScreenGeometryChanged(screen); });
    // A desktop DPI that changes under a factor of the program's own changes no ratio by itself.
    // Qt tells it before the screen's geometry follows (and not always with a change of geometry):
    // the fit waits for that, and what the screen then is is its scale's doing.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this, screen](qreal) {
        if (m_fitting)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, screen] {
                if (m_screens.count(screen))
                    m_screens[screen] = {DevicePixelsOf(*screen), screen->devicePixelRatio()};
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
    const ScreenState now{DevicePixelsOf(*screen), screen->devicePixelRatio()};
    const auto known = m_screens.find(screen);
    const bool scaleChange = known != m_screens.end() && IsScaleChange(known->second.ratio, now.ratio);
    m_screens[screen] = now;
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
    if (refitted)  // the program's own change, not the desktop's
        for (auto &[screen, state] : m_screens)
            state = {DevicePixelsOf(*screen), screen->devicePixelRatio()};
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

void CMainFrame::GiveWindowSystemTheSize()
{
    const QSize fixed = minimumSize();
    setFixedSize(fixed.width() - 1, fixed.height());
    setFixedSize(fixed);
    if (windowHandle())
        m_windowRatio = windowHandle()->devicePixelRatio();
}

void CMainFrame::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    QWindow *window = windowHandle();
    if (!window || m_watchingWindowScreen)
        return;
    m_watchingWindowScreen = true;
    m_windowRatio = window->devicePixelRatio();
    // Qt tells of the new screen before it gives the window the size that the window system kept,
    // read at the new ratio: the fit follows that.
    connect(window, &QWindow::screenChanged, this, [this](QScreen *) {
        QMetaObject::invokeMethod(this, [this] { OnWindowScreenChanged(); }, Qt::QueuedConnection);
    });
    // The window's own presses: where a drag of it was pressed.
    window->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == windowHandle()) {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            m_pressPoint = static_cast<QMouseEvent *>(e)->position();
        else if (e->type() == QEvent::MouseButtonRelease ||
                 (e->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(e)->buttons() == Qt::NoButton))
            m_pressPoint.reset();
    }
    return QWidget::eventFilter(watched, e);
}

void CMainFrame::OnWindowScreenChanged()
{
    QScreen *screen = this->screen();
    QWindow *window = windowHandle();
    if (!screen || !window || m_fitting)
        return;
    const QSize fixed = minimumSize();
    m_fitting = true;
    // Every screen has its fitting ratio from the start or from its last change; a screen that
    // came since without a change of the display is fitted here.
    if (CScreenFit::Refit(fixed))
        for (auto &[known, state] : m_screens)
            state = {DevicePixelsOf(*known), known->devicePixelRatio()};
    m_fitting = false;
    if (size() == fixed && qFuzzyCompare(window->devicePixelRatio(), m_windowRatio)) {
        // Back at the ratio its size was given at (a drag that came back before the drop): nothing
        // of the program's own to change.
        m_dropWait.stop();
        m_dropped = false;
        update();
        return;
    }
    const std::optional<NativeWindowState> native = NativeStateOf(*this);
    if (!native || !isVisible()) {
        // Where the compositor places windows (Wayland) only the size is the program's.
        GiveWindowSystemTheSize();
        update();
        return;
    }
    // A button still held is a drag under way (the window manager's move or the view's own): the
    // window is left to it and fitted once at the drop, after the program took in a release that
    // was its own.
    const bool programHolds = QGuiApplication::mouseButtons() != Qt::NoButton;
    if (native->buttonHeld || (programHolds && !m_releaseSeen)) {
        m_releaseSeen = !native->buttonHeld;
        if (!m_dropped) {  // the press that began this drag, where it was the window's own
            m_dragPress = m_pressPoint;
            // Else the point the window manager's move holds under the pointer.
            if (!m_dragPress && native->buttonHeld && native->client.contains(native->pointer))
                m_dragPress = QPointF(native->pointer - native->client.topLeft()) / m_windowRatio;
        }
        m_dropped = true;
        m_dropWait.start();
        return;
    }
    m_releaseSeen = false;
    // The button came up before the program took in the screen change (a busy desktop, a quick
    // release): where the window stands with the point of its own last press under the pointer,
    // the window manager's move of the drag that press began brought it here, and this is its drop.
    if (!m_dropped && m_pressPoint) {
        const QPoint press = native->client.topLeft() + (*m_pressPoint * m_windowRatio).toPoint();
        if (std::abs(press.x() - native->pointer.x()) <= 2 && std::abs(press.y() - native->pointer.y()) <= 2) {
            m_dragPress = m_pressPoint;
            m_dropped = true;
        }
    }
    // Its size in the screen's pixels at the new ratio, and after a drag the press point under the
    // pointer as near as that allows, else its top left corner where it was (where another
    // program or the window manager put it); the whole window on the screen's available area:
    // its centre, which gives the window its screen, then stays on that screen. The press point
    // is the window's own press where the drag began there, else the point the pointer stands on.
    // A window manager that takes the size hints Qt gives at each screen's ratio may have resized
    // the window during its move, back and forth as its centre crossed the edge: the screen the
    // drag drops it on is the one that holds the centre of the window as it was pressed, its
    // press point under the pointer, whatever size the drop found it at.
    QScreen *target = screen;
    QRect before = native->client;
    QPoint anchor = before.topLeft();
    if (m_dropped && m_dragPress) {
        const QPoint press = (*m_dragPress * m_windowRatio).toPoint();
        before = QRect(native->pointer - press, (QSizeF(fixed) * m_windowRatio).toSize());
        anchor = native->pointer;
        if (QScreen *holding = ScreenHolding(before.center()))
            target = holding;
    } else if (m_dropped && before.contains(native->pointer)) {
        anchor = native->pointer;
    }
    m_dropped = false;
    m_dragPress.reset();
    m_pressPoint.reset();  // that press's drag is placed
    const qreal ratio = target->devicePixelRatio();
    const QSize after = (QSizeF(fixed) * ratio).toSize();
    const QRect area = target->availableGeometry();
    const QPoint origin = target->geometry().topLeft();
    const auto toNative = [&](QPoint logical) { return origin + (QPointF(logical - origin) * ratio).toPoint(); };
    const QRect nativeArea(toNative(area.topLeft()), toNative(area.bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
    const QRect to = CScreenFit::Resized(before, after, anchor, nativeArea);
    // In Qt's coordinates of that screen, the device pixels inside the area.
    const QPoint near = origin + (QPointF(to.topLeft() - origin) / ratio).toPoint();
    const QRect placed(KeepWithin(near.x(), fixed.width(), area.left(), area.right() + 1, origin.x(), ratio),
                       KeepWithin(near.y(), fixed.height(), area.top(), area.bottom() + 1, origin.y(), ratio), fixed.width(),
                       fixed.height());
    // One request gives the window system the size and the place (and the size hints at the new
    // ratio), so that no size between stands at another place.
    if (placed != window->geometry()) {
        window->setGeometry(placed);
        m_windowRatio = ratio;
    } else {
        GiveWindowSystemTheSize();
    }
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
    setGeometry(0, 0, width, height);
}

int CMainFrame::OnDisplayChange()
{
    SetFixedFrame(kDisplayChangeWidth, kDisplayChangeHeight);
    show();
    raise();
    if (!m_fitting)
        FitToScreens(false);  // in the corner, as a display change places it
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
