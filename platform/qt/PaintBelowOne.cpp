#include "platform/qt/PaintBelowOne.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {

// Where a widget is being painted, which Qt tells the widget alone (QWidget::redirected).
struct Redirection : QWidget {
    static QPaintDevice *Of(const QWidget *w, QPoint *offset)
    {
        QPaintDevice *(QWidget::*redirected)(QPoint *) const = &Redirection::redirected;
        return (w->*redirected)(offset);
    }
};

class PaintBelowOne : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || m_rendering || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        // Where the widget is being painted (its window's picture, or a picture of a grab) and its
        // place in it, in logical pixels.
        QPoint offset;
        QPaintDevice *device = Redirection::Of(w, &offset);
        if (!device || device->devicePixelRatio() >= 1 || device->devicePixelRatio() <= 0)
            return false;
        const qreal ratio = device->devicePixelRatio();
        const QRegion region = static_cast<QPaintEvent *>(e)->region();
        if (device->devType() == QInternal::Image) {
            // The same pixels as a picture of ratio 1, so that no part of Qt scales by the ratio
            // a second time.
            const auto *image = static_cast<const QImage *>(device);
            QImage pixels(const_cast<uchar *>(image->constBits()), image->width(), image->height(),
                          image->bytesPerLine(), image->format());
            return Draw(w, pixels, ratio, offset, region);
        }
        if (device->devType() == QInternal::Pixmap) {
            auto *pixmap = static_cast<QPixmap *>(device);
            pixmap->setDevicePixelRatio(1);
            const bool drawn = Draw(w, *pixmap, ratio, offset, region);
            pixmap->setDevicePixelRatio(ratio);
            return drawn;
        }
        return false;
    }

private:
    bool Draw(QWidget *w, QPaintDevice &pixels, qreal ratio, QPoint offset, const QRegion &region)
    {
        QPainter p(&pixels);
        if (!p.isActive())
            return false;  // painted as Qt paints it
        // The widget's logical pixel (x, y) is the device's ((x - offset) * ratio).
        p.setTransform(QTransform::fromScale(ratio, ratio).translate(-offset.x(), -offset.y()));
        p.setClipRegion(region);
        m_rendering = true;
        // The paint event Qt sends is the one rendered: not a repaint within a repaint.
        const bool inPaint = w->testAttribute(Qt::WA_WState_InPaintEvent);
        w->setAttribute(Qt::WA_WState_InPaintEvent, false);
        // A window's own background is drawn with it, and all it was asked to paint, as Qt paints
        // it, within its mask too (the main window's margin, outside its mask, is all it paints of
        // its own: its paint event, which the first frame waits for, would else never come). A
        // child's background is drawn only where it fills it itself, else what its parent drew
        // shows through.
        w->render(&p, region.boundingRect().topLeft(), region,
                  w->isWindow() ? QWidget::DrawWindowBackground | QWidget::IgnoreMask : QWidget::RenderFlags());
        w->setAttribute(Qt::WA_WState_InPaintEvent, inPaint);
        m_rendering = false;
        return true;
    }

    bool m_rendering = false;
};

}  // namespace

void InstallPaintBelowOne()
{
    static QPointer<QObject> installedOn;
    if (!qApp || installedOn == qApp)
        return;
    installedOn = qApp;
    qApp->installEventFilter(new PaintBelowOne(qApp));
}
