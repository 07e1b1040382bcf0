#include "platform/qt/HandCursor.h"

#include "platform/qt/DevicePixels.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

QPixmap HandCursorPixmap(qreal ratio)
{
    QPixmap pm = DevicePixmap(QSize(32, 32), ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (ratio < 1)
        p.scale(ratio, ratio);  // Qt's painter does not scale a picture below 1 by itself
    p.setRenderHint(QPainter::Antialiasing);
    // Index finger up, three folded fingers and the thumb, in the classic link-hand pose.
    QPainterPath hand;
    hand.moveTo(9.5, 2.5);
    hand.cubicTo(9.5, 1.0, 12.5, 1.0, 12.5, 2.5);
    hand.lineTo(12.5, 11.0);
    hand.cubicTo(12.5, 9.6, 15.5, 9.6, 15.5, 11.0);
    hand.lineTo(15.5, 12.0);
    hand.cubicTo(15.5, 10.6, 18.5, 10.6, 18.5, 12.0);
    hand.lineTo(18.5, 13.0);
    hand.cubicTo(18.5, 11.6, 21.5, 11.6, 21.5, 13.0);
    hand.lineTo(21.5, 19.5);
    hand.cubicTo(21.5, 23.0, 20.0, 25.0, 18.5, 26.5);
    hand.lineTo(11.0, 26.5);
    hand.cubicTo(9.5, 24.5, 7.0, 21.5, 4.5, 17.5);
    hand.cubicTo(3.4, 15.8, 5.4, 14.2, 6.8, 15.6);
    hand.lineTo(9.5, 18.0);
    hand.closeSubpath();
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.setPen(QPen(Qt::black, 0.9));
    p.drawLine(QPointF(12.5, 11.0), QPointF(12.5, 16.0));
    p.drawLine(QPointF(15.5, 12.0), QPointF(15.5, 16.0));
    p.drawLine(QPointF(18.5, 13.0), QPointF(18.5, 16.5));
    return pm;
}

QPoint HandCursorHotSpot(qreal ratio, bool logicalHotSpot)
{
    constexpr QPoint kTip(11, 1);  // logical pixels of the picture
    if (logicalHotSpot)
        return kTip;
    // The device pixel that holds the tip's logical pixel's top left corner.
    return QPoint(int(std::floor(kTip.x() * ratio + 1e-6)), int(std::floor(kTip.y() * ratio + 1e-6)));
}

QCursor MakeHandCursor(qreal ratio)
{
    // Qt hands the hot spot to the window system as it is given; only Wayland's compositor scales
    // it with the picture's ratio.
    const bool logical = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (logical && ratio < 1) {
        // Wayland takes a cursor's scale as a whole number of at least 1 (Qt passes the picture's
        // ratio cut to a whole number, and the compositor ends a client that gives 0): below 1
        // the picture is drawn at the window's ratio and handed over as its own pixels, where its
        // hot spot is the device pixel under the tip.
        QPixmap picture = HandCursorPixmap(ratio);
        picture.setDevicePixelRatio(1);
        const QPoint hot = HandCursorHotSpot(ratio, false);
        return QCursor(picture, hot.x(), hot.y());
    }
    const QPoint hot = HandCursorHotSpot(ratio, logical);
    return QCursor(HandCursorPixmap(ratio), hot.x(), hot.y());
}

namespace {

// The hand at each ratio it was drawn at, by the ratio in 960ths.
std::map<long, QCursor> &Hands()
{
    static std::map<long, QCursor> hands;
    return hands;
}

bool IsAHand(const QCursor &cursor)
{
    if (cursor.shape() != Qt::BitmapCursor)
        return false;
    const qint64 key = cursor.pixmap().cacheKey();
    return std::any_of(Hands().begin(), Hands().end(), [key](const auto &hand) { return hand.second.pixmap().cacheKey() == key; });
}

// A control keeps the hand it was given; the pointer entering it finds the hand of its window's
// ratio now (a window moved to a screen of another scale, or whose screen changed its scale).
class HandFollowsTheRatio final : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Enter || !o->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(o);
        if (!widget->testAttribute(Qt::WA_SetCursor) || !IsAHand(widget->cursor()))
            return false;
        const QCursor &hand = HandCursorAt(widget->devicePixelRatioF());
        if (hand.pixmap().cacheKey() != widget->cursor().pixmap().cacheKey())
            widget->setCursor(hand);
        return false;
    }
};

}  // namespace

const QCursor &HandCursorAt(qreal ratio)
{
    const long key = std::lround(ratio * 960);
    auto hand = Hands().find(key);
    if (hand == Hands().end())
        hand = Hands().emplace(key, MakeHandCursor(ratio)).first;
    return hand->second;
}

const QCursor &HandCursor()
{
    // Once per application, and owned by it.
    static QPointer<QCoreApplication> following;
    if (QCoreApplication *app = QCoreApplication::instance(); app && following != app) {
        auto *filter = new HandFollowsTheRatio;
        filter->setParent(app);
        app->installEventFilter(filter);
        following = app;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    return HandCursorAt(screen ? screen->devicePixelRatio() : 1.0);
}
