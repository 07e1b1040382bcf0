#include "platform/qt/DevicePixels.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTransform>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

int nearestPixel(qreal v) { return int(std::floor(v + 0.5)); }

// Device pixels nearest to device coordinates, counted from the device pixel nearest to the
// painter's origin: what a widget draws lands on the same pixels of its own wherever the widget
// stands (at 1.5 a widget's origin may fall on half a device pixel).
struct Snap {
    QPointF origin;
    QPoint base;
    explicit Snap(const QTransform &device)
        : origin(device.map(QPointF(0, 0))), base(nearestPixel(origin.x()), nearestPixel(origin.y()))
    {
    }
    int x(qreal v) const { return base.x() + nearestPixel(v - origin.x()); }
    int y(qreal v) const { return base.y() + nearestPixel(v - origin.y()); }
};

// Sets the painter to draw in device pixels (until restored): its world transform undoes the
// rest of the mapping to the device. False, and nothing changed, for a rotated or sheared painter.
bool toDeviceSpace(QPainter &p, QTransform &device)
{
    device = p.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0)
        return false;
    p.setWorldTransform(device.inverted() * p.worldTransform());
    return true;
}

}  // namespace

qreal DeviceRatio(const QPainter &p)
{
    if (p.isActive()) {
        bool invertible = false;
        const QTransform world = p.worldTransform().inverted(&invertible);
        if (invertible) {
            const QTransform rest = world * p.deviceTransform();
            if (rest.type() <= QTransform::TxScale && rest.m11() > 0)
                return std::max<qreal>(1, std::round(rest.m11() * 1000) / 1000);  // steady from paint to paint
        }
    }
    const QPaintDevice *d = p.device();
    return d ? std::max<qreal>(1, d->devicePixelRatio()) : 1;
}

int HairlineWidth(qreal ratio) { return std::max(1, int(std::ceil(ratio - 0.5))); }

QSize DeviceSize(QSize size, qreal ratio)
{
    // A hair below the whole number first, so 79 x 1.5 x (1 + ε) stays 119.
    return QSize(int(std::ceil(size.width() * ratio - 1e-6)), int(std::ceil(size.height() * ratio - 1e-6)));
}

QPixmap DevicePixmap(QSize size, qreal ratio)
{
    QPixmap pm(DeviceSize(size, ratio));
    pm.setDevicePixelRatio(ratio);
    return pm;
}

void FillHairlines(QPainter &p, const QLine *lines, int count, const QColor &colour)
{
    if (count <= 0)
        return;
    p.save();
    QTransform device;
    if (!toDeviceSpace(p, device)) {
        p.setPen(QPen(colour, 1));
        p.drawLines(lines, count);
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    const int wx = HairlineWidth(device.m11()), wy = HairlineWidth(device.m22());
    const Snap snap(device);
    for (int i = 0; i < count; ++i) {
        const QRect box = QRect(lines[i].p1(), lines[i].p2()).normalized();
        const QRectF dev = device.mapRect(QRectF(box));
        int left = snap.x(dev.left()), right = snap.x(dev.right());
        int top = snap.y(dev.top()), bottom = snap.y(dev.bottom());
        if (box.width() == 1) {
            left = snap.x(dev.center().x() - wx / 2.0);
            right = left + wx;
        }
        if (box.height() == 1) {
            top = snap.y(dev.center().y() - wy / 2.0);
            bottom = top + wy;
        }
        p.fillRect(QRect(left, top, std::max(1, right - left), std::max(1, bottom - top)), colour);
    }
    p.restore();
}

void FillHairFrame(QPainter &p, const QRect &box, const QColor &colour)
{
    if (box.isEmpty())
        return;
    const QLine lines[4] = {QLine(box.topLeft(), box.topRight()), QLine(box.bottomLeft(), box.bottomRight()),
                            QLine(box.topLeft(), box.bottomLeft()), QLine(box.topRight(), box.bottomRight())};
    FillHairlines(p, lines, 4, colour);
}

void FillInnerFrame(QPainter &p, const QRect &box, const QColor &colour)
{
    if (box.isEmpty())
        return;
    p.save();
    QTransform device;
    if (!toDeviceSpace(p, device)) {
        p.setPen(QPen(colour, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // Whole device pixels by where they fall on the device, as Qt rounds a widget's clip there.
    const QRectF dev = device.mapRect(QRectF(box));
    const int left = nearestPixel(dev.left()), right = nearestPixel(dev.right());
    const int top = nearestPixel(dev.top()), bottom = nearestPixel(dev.bottom());
    const int wx = std::min(HairlineWidth(device.m11()), (right - left + 1) / 2);
    const int wy = std::min(HairlineWidth(device.m22()), (bottom - top + 1) / 2);
    if (right <= left || bottom <= top) {
        p.restore();
        return;
    }
    p.fillRect(QRect(left, top, right - left, wy), colour);
    p.fillRect(QRect(left, bottom - wy, right - left, wy), colour);
    p.fillRect(QRect(left, top + wy, wx, bottom - top - 2 * wy), colour);
    p.fillRect(QRect(right - wx, top + wy, wx, bottom - top - 2 * wy), colour);
    p.restore();
}

void DrawDevicePixmap(QPainter &p, QPoint at, const QPixmap &pm, const QRect &part)
{
    if (pm.isNull())
        return;
    const qreal ratio = pm.devicePixelRatio();
    const QRect logical = part.isNull() ? QRect(QPoint(0, 0), (QSizeF(pm.size()) / ratio).toSize()) : part;
    if (logical.isEmpty())
        return;
    const QTransform device = p.deviceTransform();
    if (device.type() > QTransform::TxScale || std::abs(device.m11() - ratio) > 1e-6 ||
        std::abs(device.m22() - ratio) > 1e-6) {
        // Below a ratio of 1 the picture, made at 1, is drawn smaller: smoothly, so that its
        // words stay whole.
        const bool smaller = device.type() <= QTransform::TxScale && device.m11() < ratio;
        const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
        if (smaller)
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (part.isNull())
            p.drawPixmap(at, pm);
        else
            p.drawPixmap(QRectF(logical.translated(at)), pm,
                         QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio, logical.height() * ratio));
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        return;
    }
    const Snap snap(device);
    const QPointF origin = device.map(QPointF(at));
    const QPoint o(snap.x(origin.x()), snap.y(origin.y()));
    // The part's device pixels in the picture; the whole picture when no part was asked for.
    QRect source = part.isNull() ? pm.rect()
                                 : QRect(QPoint(nearestPixel(logical.left() * ratio), nearestPixel(logical.top() * ratio)),
                                         QPoint(nearestPixel((logical.right() + 1) * ratio) - 1,
                                                nearestPixel((logical.bottom() + 1) * ratio) - 1));
    source &= pm.rect();
    if (source.isEmpty())
        return;
    p.save();
    QTransform unused;
    toDeviceSpace(p, unused);
    p.drawPixmap(QRectF(source.translated(o)), pm, QRectF(source));
    p.restore();
}

bool DrawsAtAnotherScaleThanItsScreen(const QWindow &window)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    // Both are Qt's factor of the screen times the platform's ratio beneath it: the window's
    // buffer scale, and the output's scale.
    const QScreen *screen = window.screen();
    return window.isVisible() && window.handle() && screen &&
           std::abs(window.devicePixelRatio() - screen->devicePixelRatio()) > 1e-3;
}
