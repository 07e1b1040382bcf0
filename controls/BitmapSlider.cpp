/*
 * A slider drawn from skin bitmaps: a channel, with an optional active face filling from the start
 * up to the thumb, and a thumb, with an optional active face, a mask and a disabled face. The
 * Set*Bitmaps calls only record ids and sizes; paintEvent loads the faces at the painter's device
 * pixel ratio and reloads them when that ratio changes. The position is clamped into the range,
 * but a value the owner placed beyond an end is kept in m_held and reported by GetPos until the
 * thumb moves. Mouse, key and wheel input move the thumb through StepTo or MoveTo. Each posts
 * WM_SLIDER_POS_CHANGED or WM_SLIDER_POS_CHANGING to the parent with the control id and GetPos,
 * and the drag timer batches the changing reports.
 */
#include "controls/BitmapSlider.h"

#include "controls/CtrlMessages.h"
#include "controls/NumEdit.h"
#include "controls/NumSpinStep.h"
#include "model/DataDefine.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/HandCursor.h"
#include "platform/qt/WindowMessages.h"
#include "platform/qt/WndTimers.h"
#include "res/Skins.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
// A bitmap resource as loading it gives it, at a device pixel ratio: nothing when no image has
// that id.
QPixmap LoadBitmap(int id, QSize size, qreal ratio)
{
    return Skins::Has(SkinType::Bitmap, id) ? Skins::Bitmap(id, size, SkinLang::Current, ratio) : QPixmap();
}

// Value mode in which inverted positions are offset by kInvertedBase.
constexpr int kModeInverted80 = 10;
constexpr int kInvertedBase = 80;
constexpr int kGridShift = 192;  // value mode 2 counts the grid from entry 192
}

// WM_SLIDER_TAKEFOCUS lets an owner hand focus over and switch the focus look on at once.
CBitmapSlider::CBitmapSlider(QWidget *parent) : QWidget(parent)
{
    m_pTimers = new CWndTimers(this, [this](int id) { OnTimer(id); });
    setCursor(HandCursor());
    setFocusPolicy(Qt::StrongFocus);
    CMessageTable::Ensure(this)->On(WM_SLIDER_TAKEFOCUS, [this](WPARAM, LPARAM) -> LRESULT {
        setFocus(Qt::OtherFocusReason);
        m_bFocusLook = 1;
        update();
        return 0;
    });
}

// The thumb mask is the only face held by raw pointer.
CBitmapSlider::~CBitmapSlider() { delete m_pThumbMask; }

// With notifications off, the slider takes no focus and lets mouse events pass to what lies
// beneath it.
void CBitmapSlider::SetNotifyStyle(int on)
{
    m_bNotify = on ? 1 : 0;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void CBitmapSlider::PrepareMask(QPixmap &image, COLORREF clrKey, int x, int y)
{
    // Pixels are compared on RGB alone, ignoring alpha, and a match becomes fully transparent.
    QImage img = image.toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb key;
    if (clrKey == kKeyFromPixel) {
        // (x, y) is a logical pixel: its first device pixel.
        const qreal ratio = image.devicePixelRatio();
        // For example, at ratio 2 the logical pixel (3, 4) is read at device pixel (6, 8). A point
        // outside the image falls back to the top-left pixel.
        x = int(x * ratio);
        y = int(y * ratio);
        key = img.valid(x, y) ? img.pixel(x, y) : img.pixel(0, 0);
    } else {
        key = qRgb(int(GetRValue(clrKey)), int(GetGValue(clrKey)), int(GetBValue(clrKey)));
    }
    // Key-coloured pixels become transparent.
    for (int row = 0; row < img.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(row));
        for (int col = 0; col < img.width(); ++col)
            if ((line[col] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[col] = 0;
    }
    image = QPixmap::fromImage(img);
}

// Loads a face and, when activeId is set, its active face at the same size, both masked alike.
// Answers 1 when all asked for loaded, 0 when the face is missing, -1 when only the active face is.
int CBitmapSlider::LoadFacePair(int id, int activeId, int transparent, COLORREF clrKey, int x, int y,
                                QPixmap &img, QPixmap &active, qreal ratio)
{
    img = LoadBitmap(id, {}, ratio);
    if (img.isNull())
        return 0;
    if (transparent)
        PrepareMask(img, clrKey, x, y);
    active = QPixmap();
    if (activeId) {
        // The active face is requested at the plain face's natural size, so the two line up when
        // the channel is split.
        active = LoadBitmap(activeId, Skins::NaturalSize(SkinType::Bitmap, id), ratio);
        if (active.isNull())
            return -1;
        if (transparent)
            PrepareMask(active, clrKey, x, y);
    }
    return 1;
}

// Gives the same 1, 0 or -1 answers as LoadFacePair, but without loading anything, so a setter can
// fail before it changes any state.
int CBitmapSlider::FacePairAvailable(int id, int activeId)
{
    if (!Skins::Has(SkinType::Bitmap, id) || Skins::NaturalSize(SkinType::Bitmap, id).isEmpty())
        return 0;
    if (activeId && !Skins::Has(SkinType::Bitmap, activeId))
        return -1;
    return 1;
}

void CBitmapSlider::MakePendingFaces(qreal ratio)
{
    // A change of ratio, including the first paint, marks every face that is set as pending and
    // rebuilds the thumb mask.
    if (ratio != m_faceRatio) {
        // Painted on a screen of another scale: every face is drawn again for it.
        m_faceRatio = ratio;
        m_bChannelPending = m_bChannelSet != 0;
        m_bThumbPending = m_bThumbSet != 0;
        if (m_nThumbMaskId)
            MakeThumbMask();
    }
    if (m_bChannelPending) {
        m_bChannelPending = false;
        const FaceIds &f = m_channelFaces;
        LoadFacePair(f.id, f.activeId, f.transparent, f.key, f.x, f.y, m_bmChannel, m_bmChannelActive, ratio);
    }
    if (m_bThumbPending) {
        m_bThumbPending = false;
        const FaceIds &f = m_thumbFaces;
        LoadFacePair(f.id, f.activeId, f.transparent, f.key, f.x, f.y, m_bmThumb, m_bmThumbActive, ratio);
    }
}

bool CBitmapSlider::SetChannelBitmaps(int id, int activeId, int transparent, COLORREF clrKey, int x, int y)
{
    // Id 0 clears the channel and always succeeds.
    if (id == 0) {
        m_bChannelSet = 0;
        m_bChannelPending = false;
        m_bmChannel = m_bmChannelActive = QPixmap();
        m_bHasActiveChannel = 0;
        update();
        return true;
    }
    const int available = FacePairAvailable(id, activeId);
    // A missing face leaves the previous channel in place. A missing active face clears the
    // channel. Both return false.
    if (available <= 0) {
        if (available < 0) {
            m_bChannelPending = false;
            m_bmChannel = QPixmap();
            m_bChannelSet = 0;
        }
        return false;
    }
    // The size is known now; the faces are drawn at the first paint.
    const QSize size = Skins::NaturalSize(SkinType::Bitmap, id);
    m_channelFaces = FaceIds{id, activeId, transparent, clrKey, x, y};
    m_bChannelPending = true;
    m_bmChannel = m_bmChannelActive = QPixmap();
    m_bHasActiveChannel = activeId ? 1 : 0;
    // The channel's size becomes the widget's size and the basis of the track length.
    m_nWidth = size.width();
    m_nHeight = size.height();
    resize(m_nWidth, m_nHeight);
    m_bChannelTransparent = transparent ? 1 : 0;
    m_bChannelSet = 1;
    update();
    return true;
}

bool CBitmapSlider::SetThumbBitmaps(int id, int activeId, int transparent, COLORREF clrKey, int x, int y)
{
    if (id == 0) {
        m_bThumbSet = 0;
        m_bThumbPending = false;
        m_bmThumb = m_bmThumbActive = QPixmap();
        delete m_pThumbMask;
        m_pThumbMask = nullptr;
        m_nThumbMaskId = 0;
        m_nLastThumbId = -1;
        update();
        return true;
    }
    // Repeating the last accepted id returns at once, so a different active id, key or
    // transparency passed with it has no effect.
    if (id == m_nLastThumbId)
        return true;
    const int available = FacePairAvailable(id, activeId);
    if (available <= 0) {
        if (available < 0) {
            m_bThumbPending = false;
            m_bmThumb = QPixmap();
            m_bThumbSet = 0;
        }
        return false;
    }
    const QSize size = Skins::NaturalSize(SkinType::Bitmap, id);
    m_thumbFaces = FaceIds{id, activeId, transparent, clrKey, x, y};
    m_bThumbPending = true;
    m_bmThumb = m_bmThumbActive = QPixmap();
    m_bHasActiveThumb = activeId ? 1 : 0;
    m_nThumbWidth = size.width();
    m_nThumbHeight = size.height();
    // Without a channel, the track length comes from the widget's current size.
    if (!m_bChannelSet) {
        m_nWidth = width();
        m_nHeight = height();
    }
    m_bThumbTransparent = transparent ? 1 : 0;
    m_bThumbSet = 1;
    m_nLastThumbId = id;
    update();
    return true;
}

void CBitmapSlider::SetThumbMaskBitmap(int id)
{
    // An id with no image is ignored, and the previous mask stays.
    if (!Skins::Has(SkinType::Bitmap, id))
        return;
    m_nThumbMaskId = id;
    MakeThumbMask();
}

void CBitmapSlider::MakeThumbMask()
{
    QPixmap img = LoadBitmap(m_nThumbMaskId, {}, m_faceRatio);
    if (img.isNull())
        return;
    delete m_pThumbMask;
    QImage im = img.toImage();
    // The colour of the mask bitmap's top-left pixel decides the mask. The masked image becomes
    // the face shown when the thumb is disabled or not set.
    const QRgb key = im.pixel(0, 0);
    m_pThumbMask = new QBitmap(QBitmap::fromImage(im.createMaskFromColor(key, Qt::MaskInColor)));
    img.setMask(*m_pThumbMask);
    m_bmThumbDisabled = img;
    update();
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom)
{
    // The margins shorten the track at both ends, and the leading one places the thumb across the
    // track.
    m_nMarginLeft = left;
    m_nMarginTop = top;
    m_nMarginRight = right;
    m_nMarginBottom = bottom;
}

void CBitmapSlider::SetRange(int /*min*/, int max, int redraw)
{
    // The min argument is ignored: the range is always 0 to max, and a negative max makes it 0 to
    // 0.
    m_nMax = max;
    m_nMin = 0;
    m_held.reset();
    if (redraw)
        update();
}

void CBitmapSlider::Place(long long pos)
{
    // An owner's value beyond an end (a record's, which a file or the device brought) stops the
    // thumb at that end and is held until the thumb moves.
    m_nPos = static_cast<int>(std::clamp<long long>(pos, m_nMin, std::max(m_nMin, m_nMax)));
    if (pos != m_nPos)
        m_held = static_cast<int>(std::clamp<long long>(pos, INT_MIN / 2, INT_MAX / 2));
    else
        m_held.reset();
}

void CBitmapSlider::MoveTo(int pos)
{
    const int p = std::clamp(pos, m_nMin, std::max(m_nMin, m_nMax));
    // The held value is dropped only when the thumb actually moves, so MoveTo(100) while 130 is
    // held at 100 keeps 130.
    if (p != m_nPos) {
        m_nPos = p;
        m_held.reset();
    }
    update();
}

void CBitmapSlider::StepTo(long long target)
{
    // From a value held beyond an end, a step toward the range lands on that end, where the thumb
    // already stands, and a step further out keeps the value: the step the spin's arrows make.
    const int from = GetPos();
    const int to = numspin::LimitStep(from, static_cast<int>(std::clamp<long long>(target, INT_MIN / 2, INT_MAX / 2)),
                                      m_nMin, std::max(m_nMin, m_nMax));
    if (to != from)
        m_held.reset();
    MoveTo(to);
}

void CBitmapSlider::SetPos(int pos)
{
    Place(pos);
    update();
}

int CBitmapSlider::GetPos() const
{
    return m_held.value_or(m_nPos);
}

void CBitmapSlider::SetInvertedPos(int value)
{
    // For example, with max 100 in mode 10, value 90 gives position 100 minus 10, which is 90. In
    // other modes it gives 10. GetInvertedPos reverses both.
    Place(m_nValueMode == kModeInverted80 ? static_cast<long long>(m_nMax) - (static_cast<long long>(value) - kInvertedBase)
                                          : static_cast<long long>(m_nMax) - value);
    repaint();
}

int CBitmapSlider::GetInvertedPos() const
{
    const int pos = GetPos();
    return m_nValueMode == kModeInverted80 ? m_nMax - pos + kInvertedBase : m_nMax - pos;
}

void CBitmapSlider::SetPosByFreq(int freq)
{
    // Modes 1 and 2 write m_nPos directly, and SetPos then clamps it. Other modes re-place the
    // current position.
    if (m_nValueMode == 1)
        m_nPos = m_nMax - NearestFreqIndex(freq);
    else if (m_nValueMode == 2)
        m_nPos = m_nMax - NearestFreqIndex(freq) + kGridShift;
    SetPos(m_nPos);
}

int CBitmapSlider::GetFreq() const
{
    // For example, in mode 2 with max 50 and position 50 the index is 192. The index is clamped to
    // the table, so positions beyond it read an end entry.
    const int i = std::clamp(m_nValueMode == 2 ? m_nMax + kGridShift - m_nPos : m_nMax - m_nPos, 0, kFreqPoints - 1);
    return static_cast<int>(g_FreqTable241[i]);
}

void CBitmapSlider::SetPosFromMax(int value)
{
    Place(static_cast<long long>(m_nMax) - value);
    update();
}

int CBitmapSlider::SetPageSize(int size)
{
    // Returns the previous page size.
    const int old = m_nPage;
    m_nPage = size;
    return old;
}

void CBitmapSlider::SetDrawFocusRect(int on, int redraw)
{
    m_bDrawFocusRect = on;
    if (redraw)
        update();
}

void CBitmapSlider::Enable(int on)
{
    m_bEnabled = on ? 1 : 0;
    // Disabling in the middle of a drag ends it and stops the drag timer, so no late changing
    // report is posted.
    if (!on && m_bDragging) {
        m_bDragging = 0;
        m_pTimers->KillTimer(kDragTimer);
        releaseMouse();
    }
    update();
}

void CBitmapSlider::EnableMoveNotify(int on)
{
    m_bMoveNotify = on ? 1 : 0;
    setMouseTracking(on != 0);
}

void CBitmapSlider::SetFocusLook(int on)
{
    if ((on ? 1 : 0) == m_bFocusLook)
        return;
    m_bFocusLook = on ? 1 : 0;
    update();
}

SliderTrack CBitmapSlider::Track() const
{
    // The channel's recorded size takes precedence over the widget's size. A vertical slider uses
    // heights and the top and bottom margins.
    const int w = m_nWidth > 0 ? m_nWidth : width();
    const int h = m_nHeight > 0 ? m_nHeight : height();
    if (m_bVertical)
        return SliderTrack{h, m_nMarginTop, m_nMarginBottom, m_nThumbHeight, m_nMin, m_nMax};
    return SliderTrack{w, m_nMarginLeft, m_nMarginRight, m_nThumbWidth, m_nMin, m_nMax};
}

int CBitmapSlider::Along(QPointF p) const { return m_bVertical ? int(p.y()) : int(p.x()); }

void CBitmapSlider::PostToParent(unsigned msg)
{
    if (QWidget *p = parentWidget())
        PostMessageTo(p, msg, WPARAM(GetCtrlId(this)), LPARAM(GetPos()));
}

void CBitmapSlider::StepToward(int coord)
{
    if (!m_bDragging || !m_bEnabled)
        return;
    const SliderTrack t = Track();
    // Subtracting the drag offset makes a press on the thumb map to the thumb's own pixel, which
    // causes no step.
    const int c = t.ClampPixel(coord - m_nDragOffset);
    if (c != t.PosToPixel(m_nPos)) {
        // A press away from the thumb moves it one position toward the press and then ends the
        // drag, so clicking the channel steps rather than jumps.
        StepTo(static_cast<long long>(GetPos()) + (t.PixelToPos(c) < m_nPos ? -1 : 1));
        m_bDragging = 0;
        m_bChanging = 1;
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent *e)
{
    if (!m_bEnabled || e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_bDragging = 1;
    const SliderTrack t = Track();
    const int along = Along(e->position());
    const int centre = t.PosToPixel(m_nPos);
    const int half = (m_bVertical ? m_nThumbHeight : m_nThumbWidth) / 2;
    // For example, with a thumb 10 wide centred at 40, a press at 43 grabs with offset 3 and the
    // thumb stays put. A press at 60 gets offset 0 and steps once.
    m_nDragOffset = std::abs(along - centre) <= half ? along - centre : 0;
    StepToward(along);
    m_pTimers->SetTimer(kDragTimer, kDragTimerMs);
    update();
    e->accept();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent *e)
{
    if (m_bDragging && m_bEnabled) {
        const SliderTrack t = Track();
        const int c = t.ClampPixel(Along(e->position()) - m_nDragOffset);
        // Several positions can share the first pixel: let a drag reach the minimum.
        if (t.PixelToPos(m_nPos) <= 0) {
            MoveTo(t.PixelToPos(c));
            m_bChanging = 1;
        }
        // The thumb moves only when the pointer's pixel differs from its own. m_bChanging lets the
        // drag timer report the move.
        if (c != t.PosToPixel(m_nPos)) {
            MoveTo(t.PixelToPos(c));
            m_bChanging = 1;
        }
        e->accept();
        return;
    }
    const QPoint pt = e->position().toPoint();
    if (m_bMoveNotify && pt != m_ptLast) {
        m_ptLast = pt;
        if (QWidget *p = parentWidget())
            SendMessageTo(p, WM_CTRL_MOUSEMOVE, WPARAM(MouseKeyFlags(e->buttons(), e->modifiers())), LPARAM(GetCtrlId(this)));
    }
    e->accept();
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_bEnabled || e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    m_bDragging = 0;
    update();
    // CHANGED is posted on every left release, including a release that ends a one-step channel
    // click.
    PostToParent(WM_SLIDER_POS_CHANGED);
    m_bChanging = 0;
    m_pTimers->KillTimer(kDragTimer);
    e->accept();
}

void CBitmapSlider::OnTimer(int id)
{
    if (id != kDragTimer)
        return;
    // At most one CHANGING report is posted per tick, however many moves happened in between.
    if (m_bChanging) {
        PostToParent(WM_SLIDER_POS_CHANGING);
        m_bChanging = 0;
    }
}

void CBitmapSlider::keyPressEvent(QKeyEvent *e)
{
    if (!m_bEnabled) {
        e->accept();
        return;
    }
    // The position is kept in long long so that a page added to a held value cannot overflow
    // before StepTo clamps it.
    long long pos = GetPos();
    switch (e->key()) {
    case Qt::Key_PageUp: pos -= m_nPage; break;
    case Qt::Key_PageDown: pos += m_nPage; break;
    case Qt::Key_End: pos = m_nMax; break;
    case Qt::Key_Home: pos = m_nMin; break;
    case Qt::Key_Left:
    case Qt::Key_Up: pos -= 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: pos += 1; break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // CHANGED is posted even when the key could not move the thumb.
    StepTo(pos);
    PostToParent(WM_SLIDER_POS_CHANGED);
    e->accept();
}

void CBitmapSlider::wheelEvent(QWheelEvent *e)
{
    // Deltas add up to whole notches, so fine wheels and touchpads move the slider too.
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    const int notches = m_wheel.Add(delta);
    if (notches != 0)
        StepTo(static_cast<long long>(GetPos()) + (m_bVertical ? -notches : notches));
    PostToParent(WM_SLIDER_POS_CHANGED);
    e->accept();
}

void CBitmapSlider::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (m_pBuddy)
        m_pBuddy->SetHighlight(1);
    m_bFocusLook = 1;
    // Gaining focus posts a CHANGING report.
    PostToParent(WM_SLIDER_POS_CHANGING);
    update();
}

void CBitmapSlider::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    m_bFocusLook = 0;
    if (m_pBuddy)
        m_pBuddy->SetHighlight(0);
    update();
}

void CBitmapSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    MakePendingFaces(DeviceRatio(p));
    const SliderTrack t = Track();
    const int px = t.PosToPixel(m_nPos);
    const int w = m_nWidth > 0 ? m_nWidth : width();
    const int h = m_nHeight > 0 ? m_nHeight : height();

    if (m_bChannelSet) {
        if (m_bEnabled && m_bHasActiveChannel) {
            // The active face covers from the track start up to the thumb centre's pixel and the
            // plain face covers the rest. On a vertical slider the active part is the top part.
            const int cut = std::clamp(px, 0, m_bVertical ? h : w);
            const auto part = [&p](const QPixmap &face, const QRect &r) { DrawDevicePixmap(p, QPoint(0, 0), face, r); };
            if (m_bVertical) {
                part(m_bmChannel, QRect(0, cut, w, h - cut));
                part(m_bmChannelActive, QRect(0, 0, w, cut));
            } else {
                part(m_bmChannel, QRect(cut, 0, w - cut, h));
                part(m_bmChannelActive, QRect(0, 0, cut, h));
            }
        } else {
            DrawDevicePixmap(p, QPoint(0, 0), m_bmChannel);
        }
    }

    // The thumb is centred on its pixel along the track and offset by the leading margin across
    // it.
    const QPoint place = m_bVertical ? QPoint(m_nMarginLeft, px - m_nThumbHeight / 2)
                                     : QPoint(px - m_nThumbWidth / 2, m_nMarginTop);
    if (m_bThumbSet && m_bEnabled) {
        // The mask is set on a local copy, so the stored faces stay unmasked.
        QPixmap thumb = ((m_bDragging || m_bFocusLook) && m_bHasActiveThumb) ? m_bmThumbActive : m_bmThumb;
        if (m_pThumbMask && m_bThumbTransparent && m_pThumbMask->size() == thumb.size())
            thumb.setMask(*m_pThumbMask);
        DrawDevicePixmap(p, place, thumb);
    } else if (!m_bmThumbDisabled.isNull()) {
        DrawDevicePixmap(p, place, m_bmThumbDisabled);
    }
}
