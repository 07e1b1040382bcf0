/*
 * Draws a group frame in a chosen style and pair of line colours, with an optional title set in a
 * gap of its top line. The constructor reads the window style bits through PreSubclassWindow, and
 * Reinitialise reads them again later. BoxRect, TopLineY and TitleGap work out the frame's
 * geometry. paintEvent uses them to draw the frame and then the title in the colour TitleColour
 * picks. The setters change the stored state and ask for a repaint.
 */
#include "controls/GroupBoxEx.h"

#include "controls/SxLogFont.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"
#include "res/Skins.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kEdge = 2;    // SM_CXEDGE / SM_CYEDGE
constexpr int kBorder = 1;  // SM_CXBORDER / SM_CYBORDER
}

CGroupBoxEx::CGroupBoxEx(QWidget *parent, int ctrlId, const QString &title, unsigned style, unsigned exStyle)
    : QWidget(parent), m_nStyle(style), m_nExStyle(exStyle)
{
    SetCtrlId(this, ctrlId);
    setWindowTitle(title);
    // The default line colours come from the palette's dark and light roles, and they also serve
    // as the colours for the disabled state.
    m_clrLine1 = m_clrDisabled1 = shadowColour();
    m_clrLine2 = m_clrDisabled2 = highlightColour();
    m_fontTitle = CSxLogFont(100, 700, 0, QStringLiteral("Arial")).CreatePointFontIndirect();
    // The widget only paints: mouse events pass through to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    PreSubclassWindow();
}

CGroupBoxEx::~CGroupBoxEx() = default;

COLORREF CGroupBoxEx::shadowColour() const { return ToColorRef(palette().color(QPalette::Dark)); }
COLORREF CGroupBoxEx::highlightColour() const { return ToColorRef(palette().color(QPalette::Light)); }

void CGroupBoxEx::PreSubclassWindow()
{
    m_strTitle = windowTitle();
    // An unknown alignment value falls back to left, 0x100.
    switch (m_nStyle & 0x300) {
    case BS_RIGHT: m_nAlign = 0x200; break;
    case BS_CENTER: m_nAlign = 0x300; break;
    default: m_nAlign = 0x100; break;
    }
    m_nBoxStyle = (m_nStyle & BS_FLAT) ? 0 : 1;  // both paint the etched frame
    // Either of the 0xC0 extended-style bits hides the title.
    m_bHideTitle = (m_nExStyle & 0xC0) != 0;
}

QRect CGroupBoxEx::BoxRect() const
{
    // The window rectangle less the window edges, at the current size.
    QRect r = rect();
    // Each edge style shrinks the rectangle, then widens it again by one pixel on the left. For
    // example, a client edge on a 100-pixel-wide widget gives left 3 - 1 = 2 and right 99 - 3 =
    // 96.
    if (m_nExStyle & WS_EX_DLGMODALFRAME) {
        r.adjust(2 * kEdge, 2 * kEdge, -2 * kEdge, -2 * kEdge);
        r.setLeft(r.left() - 1);
    }
    if (m_nExStyle & WS_EX_CLIENTEDGE) {
        r.adjust(kEdge + 1, kEdge + 1, -(kEdge + 1), -(kEdge + 1));
        r.setLeft(r.left() - 1);
        if (m_nExStyle & WS_EX_DLGMODALFRAME)
            r.setRight(r.right() + 1);
    }
    if (m_nExStyle & WS_EX_STATICEDGE) {
        r.adjust(2 * kBorder, 2 * kBorder, -2 * kBorder, -2 * kBorder);
        r.setLeft(r.left() - 1);
    }
    return r;
}

void CGroupBoxEx::resizeEvent(QResizeEvent *e)
{
    update();
    QWidget::resizeEvent(e);
}

void CGroupBoxEx::SetText(const QString &title, bool redraw)
{
    m_strTitle = title;
    setWindowTitle(title);
    if (redraw)
        repaint();
}

void CGroupBoxEx::SetLineColors(COLORREF c1, COLORREF c2, bool redraw)
{
    // A zero colour restores the palette colour stored for that line, so these setters can never
    // set pure black.
    m_clrLine1 = c1 ? c1 : m_clrDisabled1;
    m_clrLine2 = c2 ? c2 : m_clrDisabled2;
    if (redraw)
        update();
}

void CGroupBoxEx::GetLineColors(COLORREF &c1, COLORREF &c2) const
{
    c1 = m_clrLine1;
    c2 = m_clrLine2;
}

void CGroupBoxEx::SetTextColor(COLORREF colour, bool redraw)
{
    m_clrText = colour;
    if (redraw)
        update();
}

void CGroupBoxEx::SetTitleFont(const CSxLogFont *font)
{
    m_fontTitle = font ? font->CreatePointFontIndirect()
                       : CSxLogFont(80, 400, 0, QStringLiteral("MS Sans Serif")).CreatePointFontIndirect();
    update();
}

void CGroupBoxEx::SetAlignment(int alignment)
{
    // An unknown value becomes left alignment.
    m_nAlign = (alignment == 0x100 || alignment == 0x200 || alignment == 0x300) ? alignment : 0x100;
    update();
}

void CGroupBoxEx::SetTitleOffsets(int x, int y)
{
    m_nOffsetX = x;
    m_nOffsetY = y;
    update();
}

void CGroupBoxEx::SetBoxStyle(int style)
{
    // Any other value, including the 0 and 1 that PreSubclassWindow stores, becomes Etched.
    m_nBoxStyle = (style == Etched || style == Double || style == Flat) ? style : Etched;
    update();
}

void CGroupBoxEx::Reinitialise()
{
    // Reads the style bits again, so any title set with SetText is replaced by the window title.
    PreSubclassWindow();
    repaint();
}

int CGroupBoxEx::TopLineY() const
{
    const int h0 = QFontMetrics(font()).height();
    // Puts the top line at the middle of a line of the widget's font. For example, a font height
    // of 13 and a box top of 0 give 0 + 6 - 1 = 5.
    return BoxRect().top() + h0 / 2 - 1;
}

std::pair<int, int> CGroupBoxEx::TitleGap() const
{
    // The gap is measured with the title font, not with the widget's font.
    const int w1 = QFontMetrics(m_fontTitle).horizontalAdvance(m_strTitle);
    const QRect b = BoxRect();
    if (m_nAlign == 0x200) {
        // For right alignment, a 200-pixel box at left 0 with offset 8 and a 40-pixel title gives
        // the gap {152, 192}. Left alignment would give {8, 48}.
        const int x1 = b.left() + b.width() - m_nOffsetX;
        return {x1 - w1, x1};
    }
    if (m_nAlign == 0x300) {
        const int x0 = (b.width() - w1) / 2;
        return {x0, x0 + w1};
    }
    const int x0 = b.left() + m_nOffsetX;
    return {x0, x0 + w1};
}

QColor CGroupBoxEx::TitleColour() const
{
    // The title lies on the box's fill, else on the window's own ground: no plate of its own.
    const QColor ground = m_bFill ? ToQColor(m_clrFill) : palette().color(QPalette::Window);
    const QColor own = ToQColor(m_clrText);
    if (Skins::Contrast(own, ground) >= Skins::MinTextContrast)
        return own;
    // A colour that would not read there (the default black on the console's dark dialogs) gives
    // way to the window's text colour, else the console's light text, else black or white.
    for (const QColor c : {palette().color(QPalette::WindowText), QColor::fromRgb(Skins::Palette::Text)}) {
        if (Skins::Contrast(c, ground) >= Skins::MinTextContrast)
            return c;
    }
    return Skins::Contrast(Qt::black, ground) > Skins::Contrast(Qt::white, ground) ? QColor(Qt::black) : QColor(Qt::white);
}

void CGroupBoxEx::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect box = BoxRect();
    if (m_bFill)
        p.fillRect(box, ToQColor(m_clrFill));
    const int y = TopLineY();
    // With no title shown, the gap shrinks to one point, so the top line is drawn closed.
    const auto [x0, x1] = m_strTitle.isEmpty() || m_bHideTitle ? std::pair{TitleGap().first, TitleGap().first}
                                                                 : TitleGap();
    const int w = m_nLineWidth;
    const bool enabled = isEnabled();
    // The line width sets the pen width and each style's inset.
    QPen pen1(ToQColor(enabled ? m_clrLine1 : m_clrDisabled1), w, Qt::SolidLine, Qt::SquareCap);
    QPen pen2(ToQColor(enabled ? m_clrLine2 : m_clrDisabled2), w, Qt::SolidLine, Qt::SquareCap);
    // Windows rectangles are exclusive at right and bottom.
    const int l = box.left(), r = box.left() + box.width(), b = box.top() + box.height();
    auto poly = [&p](QPen pen, std::initializer_list<QPoint> pts) {
        p.setPen(pen);
        QPolygon poly;
        for (const QPoint &pt : pts)
            poly << pt;
        p.drawPolyline(poly);
    };
    if (m_nBoxStyle == Flat) {
        poly(pen1, {{x0, y}, {l, y}, {l, b - 1}, {r - 1, b - 1}, {r - 1, y}, {x1, y}});
    } else if (m_nBoxStyle == Double) {
        poly(pen1, {{x0, y}, {l, y}, {l, b - 1}, {r - 1, b - 1}, {r - 1, y}, {x1, y}});
        poly(pen2, {{x0, y - w}, {l - w, y - w}, {l - w, b - 1 + w}, {r - 1 + w, b - 1 + w}, {r - 1 + w, y - w}, {x1, y - w}});
    } else {
        // Etched: a shadow frame and a highlight frame one line width inside-below it. Pixel
        // coordinates: the last row and column of the box are b - 1 and r - 1.
        const int rb = r - 1, bb = b - 1;
        // The shadow frame stops one line width short of the bottom and right edges, which leaves
        // room for the highlight outside it.
        poly(pen1, {{x0, y}, {l, y}, {l, bb - w}, {rb - w, bb - w}, {rb - w, y}, {x1, y}});
        // The highlight runs along the inside of the shadow's left side and the left part of its
        // top.
        poly(pen2, {{x0, y + w}, {l + w, y + w}, {l + w, bb - 2 * w}});
        // Outer highlight along the bottom and right edges.
        poly(pen2, {{l, bb}, {rb, bb}, {rb, y}});
        // Inner highlight on the top line from the right side back to the title gap.
        poly(pen2, {{rb - 2 * w, y + w}, {x1, y + w}});
    }
    // A disabled box shows its frame but no title.
    if (!m_strTitle.isEmpty() && !m_bHideTitle && enabled) {
        p.setFont(m_fontTitle);
        // With the default offset of 0, the rectangle has zero height and the text is not clipped,
        // so the title is centred vertically on the top line.
        const QRect tr(x0, y - m_nOffsetY, x1 - x0, m_nOffsetY);
        p.setPen(TitleColour());
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, m_strTitle);
    }
}
