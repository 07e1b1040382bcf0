/*
 * Drives a drop-down selector drawn as a skinned or plain field showing the current item's text.
 * CreateDropList only records the wish for a popup. Until MakeDrop builds it, on the first open or
 * List/DropWnd call, items and selection live in m_items and m_nCurSel with the list's own rules,
 * and are then handed over and cleared. Count, GetCurSel and the other item calls read whichever
 * store is live. A pick in the list returns as WM_COMBOXBTN_SELECT to OnListSelect, which shows
 * the text and forwards the index to the parent, as a wheel step does.
 */
#include "controls/ComBoxBtn.h"

#include "controls/CtrlMessages.h"
#include "controls/DropListBox.h"
#include "controls/DropWnd.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/HandCursor.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"
#include "res/Skins.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {
// The height the default Arial is made at. It is also recorded as the font's height, so the list
// can be built with it.
constexpr int kFontHeight = 14;

// The drop-down look drawn when the owner gave no skin: a console field with an arrow well.
void PaintPlainField(QPainter &p, const QRect &r, bool hover, bool enabled)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one-pixel frame falls on whole pixels.
    const QRectF f = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(f.topLeft(), f.bottomLeft());
    const QColor base(Skins::Palette::Panel);
    g.setColorAt(0, base.lighter(hover ? 135 : 118));
    g.setColorAt(1, base.darker(115));
    p.setPen(QColor(hover ? Skins::Palette::Accent : Skins::Palette::Frame));
    p.setBrush(g);
    p.drawRoundedRect(f, 3, 3);
    // The arrow well is 18 wide, or a third of a narrow field. For example, a field 45 wide gets a
    // well 15 wide.
    const qreal well = std::min<qreal>(18, f.width() / 3);
    const QRectF arrowArea(f.right() - well, f.top(), well, f.height());
    p.setPen(QColor(Skins::Palette::Frame));
    p.drawLine(QPointF(arrowArea.left(), f.top() + 3), QPointF(arrowArea.left(), f.bottom() - 3));
    const QPointF c = arrowArea.center();
    QPolygonF tri;
    tri << QPointF(c.x() - 4, c.y() - 2) << QPointF(c.x() + 4, c.y() - 2) << QPointF(c.x(), c.y() + 3);
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? QColor(hover ? Skins::Palette::Accent : Skins::Palette::Text) : QColor(Skins::Palette::TextDim));
    p.drawPolygon(tri);
}
}  // namespace

CComBoxBtn::CComBoxBtn(QWidget *parent) : QAbstractButton(parent)
{
    m_fontNormal = MakeFont(QStringLiteral("Arial"), kFontHeight, 400);
    m_fontHover = m_fontNormal;
    m_nFontHeight = kFontHeight;
    setMouseTracking(true);
    setCursor(HandCursor());
    setFocusPolicy(Qt::StrongFocus);
    // The list reports a pick with this message and the index in the WPARAM.
    CMessageTable::Ensure(this)->On(WM_COMBOXBTN_SELECT, [this](WPARAM w, LPARAM) { return OnListSelect(int(w)); });
}

CComBoxBtn::~CComBoxBtn() = default;

// Making the popup changes nothing a caller sees of the button, so the accessors stay const.
CDropWnd *CComBoxBtn::DropWnd() const { return const_cast<CComBoxBtn *>(this)->MakeDrop(); }

CDropListBox *CComBoxBtn::List() const
{
    const CDropWnd *drop = DropWnd();
    return drop ? drop->List() : nullptr;
}

CDropWnd *CComBoxBtn::MakeDrop()
{
    // Before CreateDropList there is nothing to make, and an existing popup is returned as it is.
    if (m_pDrop || !m_late.wanted)
        return m_pDrop;
    m_pDrop = m_late.Make(this);
    // If making fails, the saved items and selection stay with the button.
    if (!m_pDrop)
        return nullptr;
    CDropListBox *l = m_pDrop->List();
    for (const QString &text : std::as_const(m_items))
        l->AddItem(text);
    l->SetCurSel(m_nCurSel);
    // The items now live in the list, so Count and the item calls switch to it.
    m_items.clear();
    return m_pDrop;
}

void CComBoxBtn::changeEvent(QEvent *e)
{
    m_late.NoteChange(e, m_pDrop != nullptr);
    QAbstractButton::changeEvent(e);
}

// The list once made, the saved items before.
int CComBoxBtn::Count() const { return m_pDrop ? m_pDrop->List()->GetCount() : int(m_items.size()); }

void CComBoxBtn::SetBitmaps(int normalId, int hoverId)
{
    m_nNormalBitmap = normalId;
    m_nHoverBitmap = hoverId;
    // Only the normal bitmap sets the size, and only when that skin exists. The hover bitmap must
    // match it.
    const QSize s = Skins::Has(SkinType::Bitmap, normalId) ? Skins::NaturalSize(SkinType::Bitmap, normalId) : QSize();
    if (!s.isEmpty())
        resize(s);
    update();
}

int CComBoxBtn::CreateDropList(QWidget *owner, int notifyId)
{
    // The popup width is the button's width at this call, and later resizes do not change it. The
    // popup itself is made later.
    m_nDropWidth = width();
    m_late.Want(m_fontNormal, m_nFontHeight);
    m_pOwner = owner;
    m_nNotifyId = notifyId;
    return 1;
}

void CComBoxBtn::AddString(const QString &text) { InsertString(Count(), text); }

void CComBoxBtn::InsertString(int index, const QString &text)
{
    if (m_pDrop) {
        m_pDrop->List()->InsertItem(index, text);
        return;
    }
    // Before CreateDropList, inserts are dropped.
    if (!m_late.wanted)
        return;
    // As the list does it: the second item makes the saved selection (the first item until a
    // pick, which needs the list) current, and an insert above the current item moves it down.
    if (m_items.size() == 1)
        m_nCurSel = 0;
    // Worked example: with one saved item and no selection, a second insert at 0 first makes the
    // selection 0, then moves it to 1 so it stays on the old item. An insert at 1 leaves it at 0.
    // While the selection is -1 it never shifts. An index past the end appends.
    index = std::clamp(index, 0, int(m_items.size()));
    if (m_nCurSel >= index)
        ++m_nCurSel;
    m_items.insert(index, text);
}

void CComBoxBtn::ResetContent()
{
    if (m_pDrop) {
        m_pDrop->List()->ResetContent();
    } else {
        m_items.clear();
        m_nCurSel = -1;
    }
}

void CComBoxBtn::SetCurSel(int index)
{
    if (!m_late.wanted)
        return;
    // An out-of-range index clears both the selection and the shown text.
    if (index < 0 || index >= Count())
        index = -1;  // nothing to show for an index the list does not hold
    if (m_pDrop)
        m_pDrop->List()->SetCurSel(index);
    else
        m_nCurSel = index;
    // The saved selection stays the last picked item: a close without a pick goes back to it.
    setText(index < 0 ? QString() : m_pDrop ? m_pDrop->List()->GetText(index) : m_items.at(index));
    // The repaint is immediate, not queued.
    repaint();
}

int CComBoxBtn::GetCurSel() const { return m_pDrop ? m_pDrop->List()->GetCurSel() : m_nCurSel; }

void CComBoxBtn::SetHighlight(int on)
{
    if (on == m_bHighlight)
        return;
    m_bHighlight = on;
    update();
}

void CComBoxBtn::SetHighlightLook(int bitmapId, COLORREF colour)
{
    m_nHighlightBitmap = bitmapId;
    m_clrHighlight = colour;
}

void CComBoxBtn::SetTextColors(COLORREF normal, COLORREF hover)
{
    m_clrNormal = normal;
    m_clrHover = hover;
    update();
}

void CComBoxBtn::SetFonts(const QFont &normal, const QFont &hover)
{
    // The same face again (a page's Arial 14) keeps the height it was made for.
    if (normal != m_fontNormal)
        m_nFontHeight = 0;
    m_fontNormal = normal;
    m_fontHover = hover;
    update();
}

QRect CComBoxBtn::DropRect() const
{
    int h = kDropMaxHeight;
    // Before the list exists, its height is worked out from the item count and the font it will be
    // made with. With no items it is the full 130.
    if (m_pDrop)
        h = m_pDrop->List()->DropHeight(kDropMaxHeight);
    else if (m_late.wanted && !m_items.isEmpty())
        h = CDropListBox::DropHeightFor(Count(), CDropListBox::ItemHeightFor(m_late.listFont, m_late.listFontHeight), kDropMaxHeight);
    const QRect button(mapToGlobal(QPoint(0, 0)), size());
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a huge work area means the list always opens below.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // The list starts on the button's last pixel row, because QRect's bottom is inclusive.
    // Example: a 20-high button at y 700 with h 130 gives a bottom of 848. Past a work bottom of
    // 799, it moves up to span 570 to 699.
    QRect r(button.left(), button.bottom(), m_nDropWidth > 0 ? m_nDropWidth : width(), h);
    if (r.bottom() > work.bottom())
        r.moveBottom(button.top() - 1);  // no room below: open upwards, ending on the button's top edge
    return r;
}

void CComBoxBtn::OpenList()
{
    CDropWnd *drop = MakeDrop();
    // Nothing opens before CreateDropList.
    if (!drop)
        return;
    drop->ShowAt(DropRect());
    update();
}

LRESULT CComBoxBtn::OnListSelect(int index)
{
    CDropListBox *l = List();
    // Indexes outside the list are ignored.
    if (!l || index < 0 || index >= l->GetCount())
        return 0;
    setText(l->GetText(index));
    m_bHover = 1;
    repaint();
    // The parent's notice is posted, so it arrives after this handler returns, with the notify id
    // from CreateDropList.
    if (QWidget *p = parentWidget())
        PostMessageTo(p, WM_COMBOXBTN_SELECT, WPARAM(m_nNotifyId), LPARAM(index));
    l->SetSavedSel(index);
    return 0;
}

void CComBoxBtn::mousePressEvent(QMouseEvent *e)
{
    // Other buttons are swallowed, and no press reaches the base class, so the button never emits
    // clicked.
    if (e->button() != Qt::LeftButton)
        return;
    m_bHover = 0;
    setFocus(Qt::MouseFocusReason);
    if (m_pDrop && m_pDrop->IsShown()) {
        // A press on the button itself lies outside the list, so a second press closes an open
        // list.
        if (!DropRect().contains(e->globalPosition().toPoint()))
            m_pDrop->Hide();
    } else {
        OpenList();
    }
    update();
    e->accept();
}

void CComBoxBtn::mouseReleaseEvent(QMouseEvent *e) { e->accept(); }

void CComBoxBtn::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_bHover) {
        m_bHover = 1;
        update();
    }
    const QPoint pt = e->position().toPoint();
    // In hover-open mode the parent hears each new position. An open list sends -1 and takes the
    // focus. Otherwise the real mouse flags go out, but only while the button lacks focus.
    if (m_bHoverOpen && pt != m_ptLast) {
        m_ptLast = pt;
        if (QWidget *p = parentWidget()) {
            if (m_pDrop && m_pDrop->IsShown()) {
                SendMessageTo(p, WM_CTRL_MOUSEMOVE, WPARAM(-1), LPARAM(GetCtrlId(this)));
                m_pDrop->List()->setFocus();
            } else if (!hasFocus()) {
                SendMessageTo(p, WM_CTRL_MOUSEMOVE, WPARAM(MouseKeyFlags(e->buttons(), e->modifiers())), LPARAM(GetCtrlId(this)));
            }
        }
    }
    e->accept();
}

void CComBoxBtn::leaveEvent(QEvent *e)
{
    m_bHover = 0;
    update();
    QAbstractButton::leaveEvent(e);
}

void CComBoxBtn::focusOutEvent(QFocusEvent *e)
{
    m_bHover = 0;
    QAbstractButton::focusOutEvent(e);
}

void CComBoxBtn::wheelEvent(QWheelEvent *e)
{
    e->accept();
    const int count = Count();
    if (count == 0)
        return;  // an empty list has nothing to step to
    // Wheel turns add up to one notch of 120 either way. For example, two turns of -60 reach -120
    // and step once, while a turn back before that cancels out.
    m_nWheel = std::clamp(m_nWheel + e->angleDelta().y(), -120, 120);
    if (m_nWheel != -120 && m_nWheel != 120)
        return;
    const int cur = GetCurSel();
    // Turning toward the user moves down the list, and away moves up, stopping at the ends. From
    // no selection (-1) both ways land on item 0.
    const int next = m_nWheel < 0 ? std::min(cur + 1, count - 1) : std::max(cur - 1, 0);
    m_nWheel = 0;
    SetCurSel(next);
    if (QWidget *p = parentWidget())
        PostMessageTo(p, WM_COMBOXBTN_SELECT, WPARAM(m_nNotifyId), LPARAM(next));
}

void CComBoxBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    const bool enabled = isEnabled();
    int id;
    COLORREF colour;
    const QFont *font = &m_fontNormal;
    // Disabled wins over hover, and the highlight colour applies only to the normal state.
    if (!enabled) {
        id = m_nDisabledBitmap;
        colour = m_clrDisabled;
    } else if (m_bHover) {
        id = m_nHoverBitmap;
        colour = m_clrHover;
        font = &m_fontHover;
    } else {
        id = m_nNormalBitmap;
        colour = m_bHighlight ? m_clrHighlight : m_clrNormal;
    }
    // Without an existing skin for the state, the plain field is drawn instead.
    if (id && Skins::Has(SkinType::Bitmap, id))
        Skins::Blit(p, r, SkinType::Bitmap, id);
    else
        PaintPlainField(p, r, enabled && m_bHover, enabled);
    const QString t = text();
    if (!t.isEmpty()) {
        p.setFont(*font);
        p.setPen(ToQColor(colour));
        // The text avoids 5 pixels on the left and the 20 pixels of the arrow on the right, and is
        // cut with an ellipsis if it is too long.
        const QRect area = r.adjusted(5, 0, -20, 0);
        p.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, p.fontMetrics().elidedText(t, Qt::ElideRight, area.width()));
    }
}
