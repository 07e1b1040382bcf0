#include "app/MainFrm.h"

#include "app/ChildFrm.h"
#include "platform/GlobalData.h"
#include "platform/qt/Language.h"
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
}

bool CMainFrame::IsScaleChangeOnly(QSize before, qreal ratioBefore, QSize after, qreal ratioAfter)
{
    if (qFuzzyCompare(ratioBefore, ratioAfter))
        return false;
    // A logical size rounded at either ratio is off by less than a logical pixel of each.
    const int slack = int(std::ceil(std::max(ratioBefore, ratioAfter))) + 1;
    return std::abs(before.width() - after.width()) <= slack && std::abs(before.height() - after.height()) <= slack;
}

void CMainFrame::OnScreenGeometryChanged(QScreen *screen)
{
    const ScreenState now{DevicePixelsOf(*screen), screen->devicePixelRatio()};
    const auto known = m_screens.find(screen);
    const bool scaleOnly =
        known != m_screens.end() && IsScaleChangeOnly(known->second.device, known->second.ratio, now.device, now.ratio);
    m_screens[screen] = now;
    if (!scaleOnly) {
        OnDisplayChange();
        return;
    }
    // The desktop's scale changed: the window keeps its size in logical pixels, Qt gives it the
    // new ratio and its skins are drawn at that ratio. Where the window system lets a program
    // place its windows, it stays inside the screen's available area.
    if (this->screen() == screen && isVisible()) {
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
