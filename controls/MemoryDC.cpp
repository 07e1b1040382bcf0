/*
 * Lets painting go to an off-screen pixmap for a rectangle of a target painter, then copies the
 * result back once, either through CopyToTarget or on destruction. Callers draw through the stored
 * painter pointer, which holds the buffer's own painter when buffering and the target painter
 * otherwise. Printers, and rectangles that stay empty, paint straight to the target.
 */
#include "controls/MemoryDC.h"

#include "platform/qt/DevicePixels.h"

#include <QImage>
#include <QPaintDevice>

#include <algorithm>

namespace {

// The device's size in the painter's pixels: images and pixmaps count device pixels.
QSize LogicalSize(const QPaintDevice *dev)
{
    if (!dev)
        return {};
    const bool pixels = dev->devType() == QInternal::Pixmap || dev->devType() == QInternal::Image;
    // Widgets count logical pixels. A 200 x 100 image at a ratio of 2 becomes 100 x 50.
    const qreal ratio = pixels ? dev->devicePixelRatioF() : 1;
    return QSize(qRound(dev->width() / ratio), qRound(dev->height() / ratio));
}

}  // namespace

CMemoryDC::CMemoryDC(QPainter *target, QRect rect, bool copyBackground) : m_pTarget(target)
{
    QPaintDevice *dev = target->device();
    m_bOffScreen = dev && dev->devType() != QInternal::Printer;
    // An empty rectangle means the clip bounds, or else the whole device.
    if (rect.isEmpty())
        rect = target->hasClipping() ? target->clipBoundingRect().toAlignedRect() : QRect(QPoint(0, 0), LogicalSize(dev));
    m_rect = rect;
    if (!m_bOffScreen || rect.isEmpty()) {
        m_bOffScreen = false;
        m_pPainter = target;
        return;
    }
    // The buffer is allocated in device pixels, so drawing keeps the target's sharpness.
    const qreal dpr = std::max<qreal>(1, dev->devicePixelRatioF());  // Qt's painter draws no picture below 1
    m_surface = QPixmap(rect.size() * dpr);
    m_surface.setDevicePixelRatio(dpr);
    bool copied = false;
    // Only a pixmap or an image can be read back, so other devices start from the background
    // colour.
    if (copyBackground) {
        if (dev->devType() == QInternal::Pixmap) {
            const QPixmap *src = static_cast<const QPixmap *>(dev);
            m_surface = src->copy(QRect(rect.topLeft() * dpr, rect.size() * dpr));
            m_surface.setDevicePixelRatio(dpr);
            copied = true;
        } else if (dev->devType() == QInternal::Image) {
            const QImage *src = static_cast<const QImage *>(dev);
            m_surface = QPixmap::fromImage(src->copy(QRect(rect.topLeft() * dpr, rect.size() * dpr)));
            m_surface.setDevicePixelRatio(dpr);
            copied = true;
        }
    }
    if (!copied)
        m_surface.fill(target->background().color());
    m_own.begin(&m_surface);
    m_own.setFont(target->font());
    m_own.setPen(target->pen());
    m_own.setBrush(target->brush());
    // Callers keep drawing in target coordinates, and the buffer's origin maps to the rectangle's
    // top-left corner.
    m_own.translate(-rect.topLeft());  // draw in the target's coordinates
    m_pPainter = &m_own;
}

void CMemoryDC::CopyToTarget()
{
    // Only the first call copies, so an explicit call followed by the destructor's call draws
    // once.
    if (!m_bOffScreen || m_bCopied)
        return;
    m_bCopied = true;
    // The buffer's painter must end before the pixmap is drawn onto the target.
    m_own.end();
    DrawDevicePixmap(*m_pTarget, m_rect.topLeft(), m_surface);
}

CMemoryDC::~CMemoryDC() { CopyToTarget(); }
