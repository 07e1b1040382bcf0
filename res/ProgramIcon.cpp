#include "res/ProgramIcon.h"

#include "platform/qt/DevicePixels.h"
#include "res/Skins.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <map>

QImage ProgramIconImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 64.0;  // drawn on a 64-unit grid, as the SVG is

    // The tile: 2 units in from the edge, with a dark rim of 2 units and corners of 11. Its edge
    // and its rim are put on whole pixels, so that no size has a half-covered border (at 16
    // pixels 2 units are half a pixel).
    const int inset = qRound(2 * unit);
    const int rim = std::max(1, qRound(2 * unit));
    const QRectF outer(inset, inset, size - 2 * inset, size - 2 * inset);
    const qreal corner = 11 * unit;
    QLinearGradient tile(0, outer.top(), 0, outer.bottom());
    tile.setColorAt(0, QColor(0x34, 0x39, 0x43));
    tile.setColorAt(1, QColor(0x1B, 0x1E, 0x23));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0D, 0x0F, 0x12));
    p.drawRoundedRect(outer, corner, corner);
    p.setBrush(tile);
    p.drawRoundedRect(outer.adjusted(rim, rim, -rim, -rim), std::max<qreal>(0, corner - rim), std::max<qreal>(0, corner - rim));

    p.scale(unit, unit);

    // Three faders with their knobs.
    const QColor track(0x0D, 0x0F, 0x12), knob(0xE4, 0xE8, 0xEE);
    const double xs[3] = {18, 32, 46}, ys[3] = {40, 30, 44};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(xs[i] - 2, 14, 4, 40), 2, 2);
        p.setBrush(knob);
        p.drawRoundedRect(QRectF(xs[i] - 6, ys[i] - 3, 12, 6), 2, 2);
    }

    // The response curve in the console's accent colour.
    QPainterPath curve;
    curve.moveTo(8, 36);
    curve.cubicTo(20, 36, 22, 16, 32, 20);
    curve.cubicTo(42, 24, 44, 42, 56, 26);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgb(Skins::Palette::Accent), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);
    p.end();
    return img;
}

QPixmap ProgramIconPixmap(int size) { return QPixmap::fromImage(ProgramIconImage(size)); }

namespace {

// Draws each size the first time a window system asks for it, so a program that never shows its
// icon (a session without one, or one that names the desktop file instead) draws none of them.
class ProgramIconEngine : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawn at the device's resolution: a 32-pixel place at 200 % gets the 64-pixel picture.
        const qreal ratio = DeviceRatio(*painter);
        QPixmap pm = pixmap(DeviceSize(rect.size(), ratio), mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = std::max(1, std::min(size.width(), size.height()));
        QPixmap &pm = m_drawn[side];
        if (pm.isNull())
            pm = ProgramIconPixmap(side);
        if (mode == QIcon::Disabled && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QStyleOption opt;
            return QApplication::style()->generatedIconPixmap(mode, pm, &opt);
        }
        return pm;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : kSides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("zk470-program-icon"); }

private:
    static constexpr int kSides[] = {16, 24, 32, 48, 64, 128, 256};
    std::map<int, QPixmap> m_drawn;
};

}  // namespace

QIcon ProgramIcon()
{
    return QIcon(new ProgramIconEngine);
}
