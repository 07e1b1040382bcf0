/*
 * Shows at most one frameless splash window holding a pixmap, centred over the parent's window or
 * the primary screen, and hides it when its timer fires or when the application hands it a key or
 * mouse press. A module-wide flag decides whether ShowSplashScreen does anything at all. A guarded
 * pointer tracks the one live window, so the static calls reach it and see null once closing has
 * deleted it.
 */
#include "app/SplashWnd.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimerEvent>

namespace {

bool g_splashEnabled = false;
// QPointer clears itself when the widget is destroyed, so after close() deletes the splash every
// static call here sees null.
QPointer<CSplashWnd> g_splash;

}  // namespace

void CSplashWnd::EnableSplashScreen(bool enable)
{
    g_splashEnabled = enable;
}

bool CSplashWnd::SplashEnabled()
{
    return g_splashEnabled;
}

CSplashWnd *CSplashWnd::Current()
{
    return g_splash.data();
}

CSplashWnd::CSplashWnd(const QPixmap &bitmap, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_bitmap(bitmap)
{
    setObjectName(QStringLiteral("CSplashWnd"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(bitmap.size());  // a fixed size: tiling window managers float it
}

CSplashWnd::~CSplashWnd() = default;

bool CSplashWnd::ShowSplashScreen(int timeoutMs, const QString &bitmapFile, QWidget *parent)
{
    // Refuses a second splash while one is shown, an empty path and a zero or negative timeout.
    if (!g_splashEnabled || g_splash || bitmapFile.isEmpty() || timeoutMs <= 0)
        return false;
    QPixmap bitmap(bitmapFile);
    if (bitmap.isNull())
        return false;
    auto *splash = new CSplashWnd(bitmap, parent);
    // Centring example: over an 800x600 area at the origin, a 200x100 bitmap moves to (300, 250).
    const QRect over = parent ? parent->window()->frameGeometry()
                              : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                  : QRect(QPoint(0, 0), bitmap.size()));
    splash->move(over.center() - QPoint(bitmap.width() / 2, bitmap.height() / 2));
    g_splash = splash;
    splash->show();
    // repaint() draws at once, so the picture shows even before control returns to the event loop.
    splash->repaint();
    splash->m_timerId = splash->startTimer(timeoutMs);
    return true;
}

bool CSplashWnd::SetBitmapFile(const QString &bitmapFile)
{
    QPixmap bitmap(bitmapFile);
    // Works only on the splash being shown; with none, the new bitmap is dropped.
    if (!g_splash || bitmap.isNull())
        return false;
    g_splash->m_bitmap = bitmap;
    g_splash->setFixedSize(bitmap.size());
    g_splash->update();
    return true;
}

bool CSplashWnd::PreTranslateAppMessage(const QEvent *event)
{
    // True means the event was used up to hide the splash; with no splash nothing is consumed.
    if (!g_splash || !event)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        HideSplashScreen();
        return true;
    default:
        return false;
    }
}

void CSplashWnd::HideSplashScreen()
{
    CSplashWnd *splash = g_splash.data();
    if (!splash)
        return;
    // The parent's window is taken before close(), because close() deletes the splash and its
    // parent can no longer be read.
    g_splash = nullptr;
    QWidget *main = splash->parentWidget() ? splash->parentWidget()->window() : nullptr;
    splash->killTimer(splash->m_timerId);
    splash->close();  // deletes it
    if (main)
        main->update();
}

void CSplashWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_bitmap);
}

void CSplashWnd::timerEvent(QTimerEvent *e)
{
    // Timers other than the splash's own are ignored.
    if (e->timerId() == m_timerId)
        HideSplashScreen();
}
