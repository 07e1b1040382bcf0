/*
 * Builds a picture button that keeps one PNG skin id per slot and turns them into pixmaps only
 * when it first paints. The Load calls record ids and size the button. PreRender makes one pixmap
 * per slot at the painter's device pixel ratio, filling empty slots from the slot before them.
 * paintEvent draws the slot that CurrentSlot picks from the hover, pressed, check, enabled and
 * language state kept by the event handlers. Up to two linked buttons follow this button's hover
 * while it is unchecked.
 */
#include "controls/BtnPng.h"

#include "controls/BitButton.h"
#include "controls/CtrlMessages.h"
#include "platform/GlobalData.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/HandCursor.h"
#include "platform/qt/WindowMessages.h"
#include "res/Skins.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTransform>

CBtnPng::CBtnPng(QWidget *parent, int ctrlId, unsigned style) : QAbstractButton(parent)
{
    // A zero id leaves the widget without a control id.
    if (ctrlId)
        SetCtrlId(this, ctrlId);
    PreSubclassWindow(style);
    setCursor(HandCursor());
    setMouseTracking(true);
    // Every click reaches the parent as a BN_CLICKED notification with this control's id.
    connect(this, &QAbstractButton::clicked, this, [this] { NotifyParent(this, BN_CLICKED); });
}

CBtnPng::~CBtnPng() = default;

void CBtnPng::PreSubclassWindow(unsigned style)
{
    // Only the low byte of the style counts. For example, 0x23 has both low bits set and gives
    // kind 2, drawn as a style check box. 0x09 gives kind 4, which paints nothing. 0x0B passes the
    // first test, so it is kind 2 as well. Any other style is kind 0, the image button.
    const unsigned s = style & 0xFF;
    m_nKind = (s & 3) == 3 ? 2 : (s & 9) == 9 ? 4 : 0;
}

void CBtnPng::Load(Slot s, int id)
{
    // An image that does not exist leaves the slot empty rather than half-made: the button then
    // shows the look of an earlier slot, or nothing at all.
    // The image itself is drawn at the first paint: a button that stays hidden draws none.
    const bool exists = id != 0 && Skins::Has(SkinType::Png, id);
    m_images[s] = exists ? id : 0;
}

QSize CBtnPng::ImageSize(Slot s) const
{
    return m_images[s] != 0 ? Skins::NaturalSize(SkinType::Png, m_images[s]) : QSize();
}

void CBtnPng::LoadImages(int normal, int hover, int pressed)
{
    Load(Normal, normal);
    Load(Hover, hover);
    Load(Pressed, pressed);
    // The button takes the normal image's natural size and comes above its siblings. Without a
    // normal image it keeps its size.
    if (const QSize natural = ImageSize(Normal); !natural.isEmpty()) {
        resize(natural);
        raise();
    }
}

void CBtnPng::LoadCheckedImages(int normal, int hover, int pressed)
{
    Load(CheckedNormal, normal);
    Load(CheckedHover, hover);
    Load(CheckedPressed, pressed);
}

void CBtnPng::LoadDisabledImages(int unchecked, int checked)
{
    Load(DisabledUnchecked, unchecked);
    Load(DisabledChecked, checked);
    if (const QSize natural = ImageSize(DisabledUnchecked); !natural.isEmpty()) {
        resize(natural);
        raise();
    }
}

void CBtnPng::LoadAltLanguageImages(int normal, int hover, int pressed, int checkedNormal, int checkedHover,
                                    int checkedPressed)
{
    Load(LangNormal, normal);
    Load(LangHover, hover);
    Load(LangPressed, pressed);
    Load(LangCheckedNormal, checkedNormal);
    Load(LangCheckedHover, checkedHover);
    Load(LangCheckedPressed, checkedPressed);
    // From now on PreRender also makes the six language slots, and CurrentSlot may pick them.
    m_bLangLoaded = 1;
}

void CBtnPng::SetRotateFlip(int type) { m_nRotateFlip = type; }

void CBtnPng::PreRender(qreal ratio)
{
    // Rendering runs once per device pixel ratio, and a paint at another ratio redoes every slot.
    if (m_bRendered && m_renderedRatio == ratio)
        return;
    m_bRendered = true;
    m_renderedRatio = ratio;
    QPixmap last;  // what the surface held last: a slot without an image shows it
    // Without language images the loop stops before LangNormal, so those slots stay empty.
    const int count = m_bLangLoaded ? SlotCount : LangNormal;
    for (int i = 0; i < count; ++i) {
        QPixmap img;
        if (m_images[i] != 0)
            img = Skins::Png(m_images[i], {}, (i >= LangNormal) ? SkinLang::Chinese : SkinLang::English, ratio);
        if (!img.isNull()) {
            if (m_nRotateFlip) {
                QTransform t;
                // The low two bits count quarter turns, so type 2 turns 180 degrees. Bit 4 then
                // mirrors the turned image left to right, so type 5 is a 90 degree turn followed
                // by a mirror.
                t.rotate(90.0 * (m_nRotateFlip & 3));
                img = img.transformed(t);
                if (m_nRotateFlip & 4)
                    img = img.transformed(QTransform::fromScale(-1, 1));
            }
            // A skin of the button's own size is used as drawn; another is fitted to it.
            if (img.size() != DeviceSize(size(), ratio)) {
                img = img.scaled(DeviceSize(size(), ratio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                img.setDevicePixelRatio(ratio);
            }
            last = img;
        }
        // Every slot is written, so a slot without an image copies the look before it. A leading
        // slot without an image stays null and paints nothing.
        m_rendered[i] = last;
    }
}

CBtnPng::Slot CBtnPng::CurrentSlot() const
{
    // The language looks are used only when they were loaded and the Chinese interface is on. The
    // disabled looks have no language variant.
    const bool lang = m_bLangLoaded && g_bChinese.load();
    if (!isEnabled())
        return m_nCheck ? DisabledChecked : DisabledUnchecked;
    if (m_nCheck) {
        // The pressed look needs the pointer still over the button, so dragging out while holding
        // the button shows the plain look.
        if (m_bHover && m_bPressed)
            return lang ? LangCheckedPressed : CheckedPressed;
        if (m_bHover)
            return lang ? LangCheckedHover : CheckedHover;
        return lang ? LangCheckedNormal : CheckedNormal;
    }
    if (m_bHover && m_bPressed)
        return lang ? LangPressed : Pressed;
    if (m_bHover)
        return lang ? LangHover : Hover;
    return lang ? LangNormal : Normal;
}

void CBtnPng::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_nKind == 4)
        return;
    if (m_nKind == 2) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.text = text();
        opt.state |= m_nCheck ? QStyle::State_On : QStyle::State_Off;
        style()->drawControl(QStyle::CE_CheckBox, &opt, &p, this);
        return;
    }
    PreRender(DeviceRatio(p));
    const QPixmap &look = m_rendered[CurrentSlot()];
    if (!look.isNull())
        DrawDevicePixmap(p, QPoint(0, 0), look);
}

void CBtnPng::SetCheck(int on)
{
    if (on == m_nCheck)
        return;
    m_nCheck = on;
    // Unchecking ends the hover of the linked buttons. A checked button neither sets nor clears
    // their hover on enter or leave.
    if (!on)
        HoverLinked(0);
    update();
}

void CBtnPng::SetHover(int on)
{
    m_bHover = on;
    update();
}

void CBtnPng::SetLinkedButtons(CBtnPng *a, CBtnPng *b)
{
    m_pLinked[0] = a;
    m_pLinked[1] = b;
}

void CBtnPng::HoverLinked(int on)
{
    for (auto &l : m_pLinked)
        if (l)
            l->SetHover(on);
}

void CBtnPng::ShowWindow(int cmd)
{
    // A hidden button drops its links, so its later hovers and unchecks no longer reach the linked
    // buttons.
    if (cmd == SW_HIDE)
        m_pLinked[0] = m_pLinked[1] = nullptr;
    update();
    setVisible(cmd != SW_HIDE);
}

void CBtnPng::enterEvent(QEnterEvent *e)
{
    // The repaint and the linked hover happen only when hovering starts, and the linked buttons
    // follow only while this button is unchecked.
    if (!m_bHover) {
        update();
        if (!m_nCheck)
            HoverLinked(1);
    }
    m_bHover = 1;
    QAbstractButton::enterEvent(e);
}

void CBtnPng::leaveEvent(QEvent *e)
{
    m_bHover = 0;
    update();
    if (!m_nCheck)
        HoverLinked(0);
    QAbstractButton::leaveEvent(e);
}

void CBtnPng::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    // With move notify on, the parent gets WM_CTRL_MOUSEMOVE once per new position, carrying the
    // held mouse buttons, the modifier keys and this control's id.
    if (m_bMoveNotify && pt != m_ptLast) {
        m_ptLast = pt;
        if (QWidget *p = parentWidget())
            SendMessageTo(p, WM_CTRL_MOUSEMOVE, WPARAM(MouseKeyFlags(e->buttons(), e->modifiers())), LPARAM(GetCtrlId(this)));
    }
    QAbstractButton::mouseMoveEvent(e);
}

void CBtnPng::mousePressEvent(QMouseEvent *e)
{
    // Only the left button shows the pressed look, but the base class still handles every press.
    if (e->button() == Qt::LeftButton) {
        m_bPressed = 1;
        m_bHover = 1;
        update();
    }
    QAbstractButton::mousePressEvent(e);
}

void CBtnPng::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_bPressed = 0;
    // Every release repaints, so the cleared pressed flag shows at once.
    update();
    QAbstractButton::mouseReleaseEvent(e);
}
