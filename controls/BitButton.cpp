/*
 * A skinned button that paints one of several bitmaps chosen from its enabled, checked, hover and
 * pressed state, or falls back to the system check box or radio look when its style says so. Text
 * colour and font come from six-slot arrays: slots 0 to 2 are the unchecked normal, hover and
 * pressed looks, and slots 3 to 5 are the checked ones. Hover is mirrored onto up to two linked
 * buttons. A left press can arm a timer that later posts WM_BITBUTTON_PRESS to the parent, and a
 * double click cancels that report. Every click ends in BN_CLICKED to the parent.
 */
#include "controls/BitButton.h"

#include "controls/CtrlMessages.h"
#include "platform/qt/HandCursor.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"
#include "platform/qt/WndTimers.h"
#include "res/Skins.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

// The style is applied last, after the timer and click handler exist, because it decides whether
// the button paints bitmaps or the system look.
CBitButton::CBitButton(QWidget *parent, int ctrlId, unsigned style) : QAbstractButton(parent)
{
    SetCtrlId(this, ctrlId);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(HandCursor());
    m_pPressTimer = new CWndTimers(this, [this](int) { onPressTimer(); });
    connect(this, &QAbstractButton::clicked, this, [this] { onClicked(); });
    PreSubclassWindow(style);
}

void CBitButton::PreSubclassWindow(unsigned style)
{
    m_nStyle = style;
    // Bits 0xF00 carry the horizontal text alignment; any other value, including centred, uses
    // DT_CENTER.
    switch (style & 0xF00) {
    case BS_LEFT: m_nAlign = DT_LEFT; break;
    case BS_RIGHT: m_nAlign = DT_RIGHT; break;
    default: m_nAlign = DT_CENTER; break;
    }
    // The owner-draw test runs first because its low nibble also has the bits that the later check
    // and radio tests look for.
    const unsigned s = style & 0xFF;
    // A template that is already owner-drawn is a push button the class paints.
    if ((s & 0xF) == BS_OWNERDRAW)
        m_nKind = PushKind;
    else if ((s & 3) == 3)
        m_nKind = CheckKind;
    else if ((s & 9) == 9)
        m_nKind = RadioKind;
    else
        m_nKind = PushKind;
    update();
}

// A zero checked id falls back to its unchecked one, so a button with no checked art looks the
// same when checked.
void CBitButton::SetBitmaps(int normal, int hover, int pressed, int checkedNormal, int checkedHover,
                            int checkedPressed)
{
    m_idNormal = normal;
    m_idHover = hover;
    m_idPressed = pressed;
    m_idCheckedNormal = checkedNormal ? checkedNormal : normal;
    m_idCheckedHover = checkedHover ? checkedHover : hover;
    m_idCheckedPressed = checkedPressed ? checkedPressed : pressed;
    syncSize();
    redraw();
}

void CBitButton::SetCheckedBitmap(int id)
{
    m_idCheckedNormal = m_idCheckedHover = m_idCheckedPressed = id;
    syncSize();
    redraw();
}

void CBitButton::SetDisabledBitmaps(int unchecked, int checked)
{
    m_idDisabledUnchecked = unchecked;
    m_idDisabledChecked = checked;
    syncSize();
    redraw();
}

// Nothing is redrawn here; the alternate ids only show at the next paint, and only in the resting,
// non-hovered look.
void CBitButton::SetAltBitmaps(int unchecked, int checked)
{
    m_idAltNormal = unchecked;
    m_idAltChecked = checked;
}

void CBitButton::SetAltLook(int flag)
{
    // An unchanged flag returns early, which skips the resize and redraw.
    if (flag == m_bAltLook)
        return;
    m_bAltLook = flag;
    syncSize();
    redraw();
}

void CBitButton::SetStateTextColors(COLORREF n, COLORREF h, COLORREF p, COLORREF cn, COLORREF ch, COLORREF cp)
{
    // The order matches the slots that currentLook reads: base 0 or 3, plus 0 for normal, 1 for
    // hover and 2 for pressed.
    const COLORREF c[6] = {n, h, p, cn, ch, cp};
    std::copy(std::begin(c), std::end(c), m_clr);
}

void CBitButton::SetStateFonts(const QFont *n, const QFont *h, const QFont *p, const QFont *cn, const QFont *ch,
                               const QFont *cp)
{
    // Only the pointers are stored, so the fonts must outlive the button. A null checked font
    // falls back to its unchecked one.
    m_pFont[0] = n;
    m_pFont[1] = h;
    m_pFont[2] = p;
    m_pFont[3] = cn ? cn : n;
    m_pFont[4] = ch ? ch : h;
    m_pFont[5] = cp ? cp : p;
}

void CBitButton::SetTextPlacement(int flag, int topOffset)
{
    m_bPlacement = flag;
    m_nPlacementTop = topOffset;
}

void CBitButton::SetCheck(int check)
{
    m_nCheck = check;
    // Unchecking clears the hover look on the linked buttons; checking leaves them as they are.
    if (!check) {
        for (auto &linked : m_pLinked)
            if (linked)
                linked->SetHover(0);
    }
    syncSize();
    redraw();
}

void CBitButton::SetHover(int hover)
{
    m_bHover = hover;
    syncSize();
    redraw();
}

void CBitButton::SetLinkedButtons(CBitButton *first, CBitButton *second)
{
    m_pLinked[0] = first;
    m_pLinked[1] = second;
}

void CBitButton::ShowWindow(int showCommand)
{
    // Hiding drops both links, and showing again does not restore them, so SetLinkedButtons must
    // be called again after the button reappears.
    if (showCommand == SW_HIDE) {
        m_pLinked[0] = nullptr;
        m_pLinked[1] = nullptr;
    }
    setVisible(showCommand != SW_HIDE);
}

void CBitButton::SetHandCursor(int on)
{
    m_bHandOn = on;
    if (on)
        setCursor(HandCursor());
    else
        unsetCursor();
}

bool CBitButton::PressTimerActive() const { return m_pPressTimer->IsActive(kPressTimer); }

// For example, a checked, hovered and pressed button uses base 3 plus 2, giving
// m_idCheckedPressed, m_clr[5] and m_pFont[5]. A non-hovered button uses base 3 plus 0, or an
// alternate id when the alternate look is on.
CBitButton::Look CBitButton::currentLook() const
{
    if (!isEnabled()) {
        // Without disabled bitmaps of its own a disabled button keeps its resting look.
        const int disabled = m_nCheck ? m_idDisabledChecked : m_idDisabledUnchecked;
        return {disabled ? disabled : (m_nCheck ? m_idCheckedNormal : m_idNormal), m_clrDisabled, m_pFontDisabled};
    }
    const bool hover = m_bHover != 0;
    // A press whose cursor has left the button shows the resting look, not the pressed one.
    const bool pressed = hover && m_bPressed;  // the pressed look needs the hover look
    const int base = m_nCheck ? 3 : 0;
    if (!hover) {
        int id = m_nCheck ? (m_bAltLook ? m_idAltChecked : m_idCheckedNormal) : (m_bAltLook ? m_idAltNormal : m_idNormal);
        return {id, m_clr[base], m_pFont[base]};
    }
    if (!pressed)
        return {m_nCheck ? m_idCheckedHover : m_idHover, m_clr[base + 1], m_pFont[base + 1]};
    return {m_nCheck ? m_idCheckedPressed : m_idPressed, m_clr[base + 2], m_pFont[base + 2]};
}

QColor CBitButton::PlainFaceColor() { return QColor::fromRgb(Skins::Palette::PanelLight); }

int CBitButton::CurrentBitmap() const { return currentLook().bitmap; }

// Push buttons take the natural size of whichever bitmap the current state shows, so a state whose
// art is larger resizes the button. A zero id or an empty size leaves the size unchanged.
void CBitButton::syncSize()
{
    if (m_nKind != PushKind)
        return;
    const int id = CurrentBitmap();
    if (!id)
        return;
    const QSize s = Skins::NaturalSize(SkinType::Bitmap, id);
    if (!s.isEmpty() && s != size())
        resize(s);
}

QSize CBitButton::sizeHint() const
{
    const int id = CurrentBitmap();
    if (id && m_nKind == PushKind)
        return Skins::NaturalSize(SkinType::Bitmap, id);
    // This fallback size is used by check and radio kinds, and by push buttons that have no bitmap
    // yet.
    return QSize(64, 22);
}

void CBitButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The style option is built from the button's own check and pressed fields, not from
    // QAbstractButton's checked state.
    if (m_nKind != PushKind) {
        // Check boxes and radio buttons keep the system's own look.
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.text = text();
        opt.state |= m_nCheck ? QStyle::State_On : QStyle::State_Off;
        if (m_bPressed)
            opt.state |= QStyle::State_Sunken;
        style()->drawControl(m_nKind == CheckKind ? QStyle::CE_CheckBox : QStyle::CE_RadioButton, &opt, &p, this);
        return;
    }
    // Size is synced again before painting, so a state change made without syncSize still paints
    // at the bitmap's size.
    syncSize();
    const Look look = currentLook();
    if (look.bitmap)
        Skins::Blit(p, rect(), SkinType::Bitmap, look.bitmap);
    else
        p.fillRect(rect(), PlainFaceColor());

    const QString words = text();
    QRect r = rect();
    if (!isEnabled()) {
        // Owners use a disabled button as a text display: its text is drawn even when empty.
        p.setFont(m_pFontDisabled ? *m_pFontDisabled : font());
        p.setPen(ToQColor(m_clrDisabled));
        r.setLeft(r.left() + m_nDisabledOffset);
        // Disabled text uses its own format and font, moved right by m_nDisabledOffset and kept to
        // one vertically centred line.
        p.drawText(r, AlignmentFromDrawText(m_nDisabledFormat | DT_VCENTER | DT_SINGLELINE), words);
        return;
    }
    if (words.isEmpty())
        return;
    p.setFont(look.font ? *look.font : font());
    p.setPen(ToQColor(look.colour));
    // With placement on, the text box starts m_nPlacementTop pixels lower and wraps.
    if (m_bPlacement) {
        r.setTop(r.top() + m_nPlacementTop);
        p.drawText(r, AlignmentFromDrawText(m_nAlign | DT_CENTER | DT_VCENTER) | Qt::TextWordWrap, words);
    } else {
        p.drawText(r, Qt::AlignCenter, words);
    }
}

void CBitButton::postToParent(QWidget *receiver, WPARAM w)
{
    // A null receiver drops the report.
    if (receiver)
        PostMessageTo(receiver, WM_BITBUTTON_PRESS, w, 0);
}

void CBitButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        // A right press reports at once, with no timer.
        if (m_bPressReports)
            postToParent(parentWidget(), kRightClick);
        QAbstractButton::mousePressEvent(e);
        return;
    }
    if (e->button() == Qt::LeftButton) {
        if (m_bPressReports) {
            // The receiver is captured at press time, so the delayed report goes to the widget
            // that was the parent when the button was pressed.
            m_pPressReceiver = parentWidget();
            m_pPressTimer->SetTimer(kPressTimer, kPressDelayMs);
        }
        m_bPressed = true;
        update();
    }
    QAbstractButton::mousePressEvent(e);
}

void CBitButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_bPressed = false;
        update();
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void CBitButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_bPressReports) {
        // Killing the timer cancels the first press's pending single report, so the owner receives
        // only the double-click report.
        m_pPressTimer->KillTimer(kPressTimer);
        postToParent(parentWidget(), kDoubleClick);
        // The second press of a double click is a press like any other for the button itself.
        m_bPressed = true;
        update();
        // The press is passed to the base class, so releasing this second press emits clicked
        // again.
        QAbstractButton::mousePressEvent(e);
        return;
    }
    if (e->button() == Qt::LeftButton) {
        m_bPressed = true;
        update();
    }
    QAbstractButton::mouseDoubleClickEvent(e);
}

// Runs when the press delay expires.
void CBitButton::onPressTimer()
{
    // One report per press.
    m_pPressTimer->KillTimer(kPressTimer);
    postToParent(m_pPressReceiver, kSingleClick);
}

// The mouse came over the button: the hover look, shared with the linked buttons while this one is
// not checked.
void CBitButton::startHover()
{
    m_bHover = 1;
    if (!m_nCheck)
        for (auto &linked : m_pLinked)
            if (linked)
                linked->SetHover(1);
    syncSize();
    update();
}

void CBitButton::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    // Hover is also started from motion, which covers moves that arrive without an enter event.
    if (!m_bHover && rect().contains(pt))
        startHover();
    // The parent is told only when the point changes; the control id goes in LPARAM.
    if (m_bMoveNotify && pt != m_ptLastMove) {
        m_ptLastMove = pt;
        SendMessageTo(parentWidget(), WM_CTRL_MOUSEMOVE, MouseKeyFlags(e->buttons(), e->modifiers()),
                      LPARAM(GetCtrlId(this)));
    }
    QAbstractButton::mouseMoveEvent(e);
}

void CBitButton::enterEvent(QEnterEvent *e)
{
    if (!m_bHover)
        startHover();
    QAbstractButton::enterEvent(e);
}

void CBitButton::leaveEvent(QEvent *e)
{
    // Hover is always cleared on leave, but the linked buttons are cleared only while this one is
    // unchecked, matching startHover.
    m_bHover = 0;
    syncSize();
    update();
    if (!m_nCheck)
        for (auto &linked : m_pLinked)
            if (linked)
                linked->SetHover(0);
    QAbstractButton::leaveEvent(e);
}

void CBitButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange) {
        // Disabling drops the pressed flag, so re-enabling does not show a stale pressed look.
        if (!isEnabled())
            m_bPressed = false;
        syncSize();
        update();
    }
    QAbstractButton::changeEvent(e);
}

// The check state is updated before BN_CLICKED, so the parent reads the new state. An auto radio
// only sets itself and never unchecks its siblings here.
void CBitButton::onClicked()
{
    // Check boxes and radio buttons of the automatic styles keep their own mark, as the system's do.
    if (m_nKind == CheckKind && (m_nStyle & 0xF) == BS_AUTOCHECKBOX)
        SetCheck(!m_nCheck);
    else if (m_nKind == RadioKind && (m_nStyle & 0xF) == BS_AUTORADIOBUTTON)
        SetCheck(1);
    NotifyParent(this, BN_CLICKED);
}
