/*
 * Shows a panel of level rows, each an edit, a slider and a hidden spin, that set the levels of
 * one output record. OnInitDialog must run before the rows work: it styles each row, links its
 * controls to one another and loads the stored levels. A change in any of the three controls
 * updates the other two, and Apply writes the level to the record (and to a bridged partner
 * output) and posts it to the owner. Clicks and the commit keys anywhere on the panel are caught
 * by eventFilter to select the channel and commit pending edits.
 */
#include "panels/output/ReMap_Dlg.h"

#include "controls/BitmapSlider.h"
#include "controls/CtrlMessages.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "panels/output/MixRows.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/WindowMessages.h"
#include "res/MixSkins.h"
#include "res/Skins.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CReMap_Dlg::CReMap_Dlg(QWidget *parent) : QWidget(parent)
{
    Skins::RegisterMixSkins();
    SetCtrlId(this, IDD);
    setFocusPolicy(Qt::ClickFocus);
    resize(MixLayout::kPanelSize);
    const QFont font = MakeFont(QStringLiteral("Arial"), 13);
    // Rows are numbered from 1 while m_rows is indexed from 0, so row r lives at r - 1 in every
    // lookup below.
    for (int r = 1; r <= mixrow::kRows; ++r) {
        const mixrow::Row &def = *mixrow::RowAt(r);
        RowCtrls &c = m_rows[std::size_t(r - 1)];
        c.edit = new CNumEdit(this);
        SetCtrlId(c.edit, def.edit);
        c.edit->setGeometry(MixLayout::EditRect(r - 1));
        c.edit->setFont(font);
        c.edit->setAlignment(Qt::AlignCenter);
        c.edit->SetTextColour(RGB(255, 255, 255));  // white on the dialog's ground, focused or not
        c.slider = new CBitmapSlider(this);
        SetCtrlId(c.slider, def.slider);
        c.slider->move(MixLayout::SliderRect(r - 1).topLeft());
        c.spin = new CNumSpin(this);
        SetCtrlId(c.spin, def.spin);
        // Hidden, yet still the edit's buddy (see OnInitDialog); its changes arrive as WM_COMMAND
        // and reach OnSpinChange.
        c.spin->hide();
        for (QWidget *w : {static_cast<QWidget *>(c.edit), static_cast<QWidget *>(c.slider),
                           static_cast<QWidget *>(c.spin)})
            w->installEventFilter(this);
    }
    // The panel filters its own events too, so a click on its background selects the channel just
    // as a click on a child does.
    installEventFilter(this);

    auto *table = CMessageTable::Ensure(this);
    // The dragging and the final slider notifications run the same handler, so the record and the
    // owner follow the thumb while it moves, not only when it is let go.
    table->On(WM_SLIDER_POS_CHANGING, [this](WPARAM w, LPARAM l) { return OnSliderChange(w, l); });
    table->On(WM_SLIDER_POS_CHANGED, [this](WPARAM w, LPARAM l) { return OnSliderChange(w, l); });
    table->On(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
        const int id = int(LOWORD(w));
        // The RowOf lookups give 0 for an id of no row; an id that is neither an edit nor a spin
        // is ignored.
        if (const int row = mixrow::RowOfEdit(id))
            OnEditChange(row);
        else if (const int spinRow = mixrow::RowOfSpin(id))
            OnSpinChange(spinRow);
        return 0;
    });
}

CReMap_Dlg::~CReMap_Dlg() = default;

// Each of these accessors gives nullptr for a row outside 1..kRows.
CNumEdit *CReMap_Dlg::Edit(int row) const
{
    return row >= 1 && row <= mixrow::kRows ? m_rows[std::size_t(row - 1)].edit : nullptr;
}

CBitmapSlider *CReMap_Dlg::Slider(int row) const
{
    return row >= 1 && row <= mixrow::kRows ? m_rows[std::size_t(row - 1)].slider : nullptr;
}

CNumSpin *CReMap_Dlg::Spin(int row) const
{
    return row >= 1 && row <= mixrow::kRows ? m_rows[std::size_t(row - 1)].spin : nullptr;
}

bool CReMap_Dlg::IsSourceRow(int row) const
{
    return row >= 1 && row <= mixrow::kRows && m_rows[std::size_t(row - 1)].source;
}

void CReMap_Dlg::OnInitDialog()
{
    // The language and the input source are read only here, so a later change of either shows only
    // when OnInitDialog runs again.
    const bool chinese = g_bChinese.load() != 0;
    const int source = g_nInputSource.load();
    for (int r = 1; r <= mixrow::kRows; ++r) {
        RowCtrls &c = m_rows[std::size_t(r - 1)];
        const QString tip = QString::fromStdString(mixrow::TipText(r, chinese));
        c.edit->setToolTip(tip);
        c.slider->setToolTip(tip);
        c.source = mixrow::IsActiveRow(source, r);
        // The active source's rows wear the lit channel and thumb.
        c.slider->SetVertical(0);
        c.slider->SetChannelBitmaps(c.source ? kChannelSource : kChannel, c.source ? kChannelSource : kChannel, 0);
        c.slider->SetThumbBitmaps(c.source ? kThumbSource : kThumb, kThumbActive, 1, CBitmapSlider::kKeyFromPixel, 0,
                                  0);
        c.slider->SetRange(0, mixrow::kMaxLevel);
        // Rows 1 to 6 and the later rows differ only in the second margin value.
        if (r <= 6)
            c.slider->SetMargin(6, 3, 1, 2);
        else
            c.slider->SetMargin(6, 4, 1, 2);
        c.slider->SetBuddyEdit(c.edit);
        c.spin->SetBuddy(c.edit);
        c.spin->SetRange(0, mixrow::kMaxLevel);
        c.edit->SetScale(1.0);
        c.edit->SetType(33, QString());
        c.edit->SetLinkedWnd(c.slider);
    }
    // Runs last, so the sliders already have their range and buddies when their positions are set.
    LoadValues();
}

void CReMap_Dlg::LoadValues()
{
    // Without a record the controls keep whatever they show.
    if (!m_pRecord)
        return;
    for (int r = 1; r <= mixrow::kRows; ++r) {
        RowCtrls &c = m_rows[std::size_t(r - 1)];
        const int v = mixrow::Level(*m_pRecord, r);
        // Overwritten for each row, so it ends holding the last row's level.
        m_nCurValue = v;
        // A stored byte above 100 reads as it is and its slider stops at the end; the record
        // keeps it until the row is changed.
        c.spin->ShowValue(v);
        c.slider->SetPos(v);
    }
}

// ---- changes ---------------------------------------------------------------------------------

void CReMap_Dlg::Apply(int row, int v)
{
    if (m_pRecord)
        mixrow::SetLevel(*m_pRecord, row, v);
    // The first output of a bridged pair carries its partner's levels too.
    if (m_pTree && m_nChannel >= 0 && m_nChannel + 1 < 8 && g_BtlPair[std::size_t(m_nChannel)].load()) {
        if (CKTV_OutData *partner = m_pTree->GetOut(m_nChannel + 1))
            mixrow::SetLevel(*partner, row, v);
    }
    if (m_pOwner)
        PostMessageTo(m_pOwner, WM_REMAP_CHANGED, mixrow::ChangeWParam(m_nChannel, row), LPARAM(v));
}

LRESULT CReMap_Dlg::OnSliderChange(WPARAM id, LPARAM)
{
    const int row = mixrow::RowOfSlider(int(id));
    // Not a slider of this panel.
    if (!row)
        return 0;
    RowCtrls &c = m_rows[std::size_t(row - 1)];
    const int v = c.slider->GetPos();  // the stored byte while the thumb stays at the end
    m_nCurValue = v;
    c.spin->ShowValue(v);
    Apply(row, v);
    return 0;
}

void CReMap_Dlg::OnEditChange(int row)
{
    RowCtrls &c = m_rows[std::size_t(row - 1)];
    // A commit gives a level inside 0..100; a click on the edit gives back the stored one.
    const int v = c.edit->GetValue();
    m_nCurValue = v;
    c.spin->ShowValue(v);
    c.slider->SetPos(v);
    Apply(row, v);
    // A commit in the edit also selects this channel, as a click does.
    if (m_pOwner)
        PostMessageTo(m_pOwner, WM_REMAP_SELECT, WPARAM(m_nChannel), 0);
}

void CReMap_Dlg::OnSpinChange(int row)
{
    RowCtrls &c = m_rows[std::size_t(row - 1)];
    // A step gives a level inside 0..100, or leaves the stored one.
    const int v = c.spin->GetPos();
    m_nCurValue = v;
    c.edit->SetValue(v);
    c.slider->SetPos(v);
    Apply(row, v);
}

// ---- painting and keys -----------------------------------------------------------------------

void CReMap_Dlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Skins::Blit(p, QPoint(0, 0), SkinType::Bitmap, kBackground);
}

bool CReMap_Dlg::eventFilter(QObject *watched, QEvent *event)
{
    // Events of the panel and of every child pass here; only left presses and the commit keys are
    // acted on, and every event still goes on to the base filter unless swallowed below.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            setFocus(Qt::MouseFocusReason);
            if (m_pOwner)
                PostMessageTo(m_pOwner, WM_REMAP_SELECT, WPARAM(m_nChannel), 0);
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab ||
            key == Qt::Key_Backtab) {
            // The edit that had the focus commits its text on the focus loss.
            setFocus(Qt::OtherFocusReason);
            // Swallowed, so the key neither reaches the edit nor moves the focus on to another
            // row.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
