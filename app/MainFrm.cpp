#include "app/MainFrm.h"

#include "app/ChildFrm.h"
#include "platform/GlobalData.h"
#include "platform/qt/Language.h"
#include "platform/qt/ScreenFit.h"
#include "platform/qt/WindowMessages.h"
#include "res/Skins.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QRegion>
#include <QScreen>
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

QSize DevicePixelsOf(const QScreen &screen)
{
    const QSizeF size = QSizeF(screen.geometry().size()) * screen.devicePixelRatio();
    return QSize(qRound(size.width()), qRound(size.height()));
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
    const bool refitted = CScreenFit::Refit(size());
    if (refitted)  // the program's own change, not the desktop's
        for (auto &[screen, state] : m_screens)
            state = {DevicePixelsOf(*screen), screen->devicePixelRatio()};
    if (refitted && windowHandle()) {
        // The window system gets the window's size at the new factor: Qt passes a size on only
        // when it changes.
        const QSize fixed = size();
        setFixedSize(fixed.width() - 1, fixed.height());
        setFixedSize(fixed);
    }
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
