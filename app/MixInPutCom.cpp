/*
 * A modal mixer dialog that lays out eight channel panels (CReMap_Dlg), four paired panels and
 * twelve hidden source labels. DoModal builds everything through OnInitDialog, runs the dialog and
 * destroys the panels when it ends. When the first channel of a pair has its g_BtlPair flag at 1,
 * that pair's panel replaces the second channel's panel and copies the first channel's rows.
 * Messages from the panels keep those copies in step, move the selection frame and are posted on
 * to the owner view. Enter, Esc and Tab are caught everywhere and only return the focus to the
 * dialog.
 */
#include "app/MixInPutCom.h"

#include "app/ViewLogic.h"
#include "controls/BitmapSlider.h"
#include "controls/ConsoleStyle.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "panels/output/MixRows.h"
#include "panels/output/BTLMixRoute.h"
#include "panels/output/ReMap_Dlg.h"
#include "platform/qt/DevicePixels.h"
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"
#include "res/MixSkins.h"
#include "res/Skins.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <string>

namespace {

// Which input source (g_nInputSource) each hidden source label stands for.
constexpr int kLabelSource[12] = {1, 1, 1, 1, 1, 1, 3, 3, 0, 0, 2, 2};

// Labels 0 to 5 read as high-level inputs 1 to 6, 6 and 7 as aux 1 and 2, and 8 to 11 as the
// optical and BLE left and right.
QString LabelText(int i)
{
    switch (i) {
    // i - 5 numbers the aux labels from 1: label 7 reads as aux 2.
    case 6: case 7: return QString::fromStdString(TrArgs(StrId::MixLabelAux, {std::to_string(i - 5)}));
    case 8: return QTr(StrId::MixLabelOpticalLeft);
    case 9: return QTr(StrId::MixLabelOpticalRight);
    case 10: return QTr(StrId::MixLabelBleLeft);
    case 11: return QTr(StrId::MixLabelBleRight);
    default: return QString::fromStdString(TrArgs(StrId::MixLabelHiLevel, {std::to_string(i + 1)}));
    }
}

}  // namespace

CMixInPutCom::CMixInPutCom(QWidget *parent) : QDialog(parent)
{
    Skins::RegisterMixSkins();
    SetCtrlId(this, IDD);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    ApplyConsoleDialogStyle(this);
    setFixedSize(MixLayout::kMixerSize);
    setFocusPolicy(Qt::ClickFocus);
    for (int i = 0; i < 12; ++i) {
        m_labels[std::size_t(i)] = new CFontStatic(this, IDC_LABEL_FIRST + i);
        // They are still created, so SetTextColor and SetText in OnInitDialog and ApplyTexts
        // always find all twelve.
        m_labels[std::size_t(i)]->hide();  // the template gives them no visible style
    }
    auto *table = CMessageTable::Ensure(this);
    table->On(WM_REMAP_CHANGED, [this](WPARAM w, LPARAM l) { return OnReMapChanged(w, l); });
    table->On(WM_REMAP_SELECT, [this](WPARAM w, LPARAM l) { return OnReMapSelect(w, l); });
}

CMixInPutCom::~CMixInPutCom() = default;

// Each accessor returns null outside its count, so callers must check before use.
CReMap_Dlg *CMixInPutCom::Panel(int i) const { return i >= 0 && i < 8 ? m_panels[std::size_t(i)] : nullptr; }
IPairMixPanel *CMixInPutCom::PairPanel(int k) const { return k >= 0 && k < 4 ? m_pairs[std::size_t(k)].get() : nullptr; }
CFontStatic *CMixInPutCom::SourceLabel(int i) const { return i >= 0 && i < 12 ? m_labels[std::size_t(i)] : nullptr; }
QRect CMixInPutCom::FrameRect(int i) { return MixLayout::FrameRect(i); }

int CMixInPutCom::DoModal()
{
    // The panels are rebuilt for every run and freed right after exec returns, so they exist only
    // while the dialog is open.
    OnInitDialog();
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    DestroyPanels();
    return result;
}

void CMixInPutCom::OnInitDialog()
{
    // Clears the panels of any earlier call first, so calling it twice does not stack two sets of
    // panels.
    DestroyPanels();
    setFont(g_fontArial16);
    for (int i = 0; i < 8; ++i) {
        auto *panel = new CReMap_Dlg(this);
        panel->m_pOwner = this;
        panel->m_nChannel = i;
        // Without a tree every panel gets a null record.
        panel->m_pRecord = m_pTree ? m_pTree->GetOut(i) : nullptr;
        panel->m_pTree = m_pTree;
        panel->OnInitDialog();
        panel->setGeometry(MixLayout::PanelRect(i));
        panel->show();
        m_panels[std::size_t(i)] = panel;
    }
    for (int k = 0; k < 4; ++k) {
        auto pair = std::make_unique<CBTLMixRoute>(this);
        // Pair k mirrors channel 2k, the first of its two channels, copying each row's edit text
        // and slider position from 1 to kRows.
        const CReMap_Dlg *first = m_panels[std::size_t(2 * k)];
        for (int r = 1; r <= mixrow::kRows; ++r) {
            pair->SetRowText(r, first->Edit(r)->text());
            pair->SetRowPos(r, first->Slider(r)->GetPos());
        }
        pair->setGeometry(MixLayout::PairPanelRect(k));
        pair->hide();
        m_pairs[std::size_t(k)] = std::move(pair);
    }
    for (int k = 0; k < 4; ++k) {
        // With the flag of channel 2k at 1, channel 2k+1's panel is hidden and the pair panel is
        // shown; for k = 1, channel 3 gives way to pair 1.
        if (g_BtlPair[std::size_t(2 * k)].load() == 1) {
            m_panels[std::size_t(2 * k + 1)]->hide();
            m_pairs[std::size_t(k)]->Window()->show();
            m_pairs[std::size_t(k)]->Window()->update();
        }
    }
    m_nSelected = m_nLastSelected = 0;
    const int source = g_nInputSource.load();
    // A label is white only when its source matches g_nInputSource: source 3 lights labels 6 and 7
    // and greys the rest.
    for (int i = 0; i < 12; ++i)
        m_labels[std::size_t(i)]->SetTextColor(kLabelSource[i] == source ? RGB(255, 255, 255) : kLabelGrey);
    // Everything the user may press watches for Enter, Esc and Tab and for presses.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    ApplyTexts();
    // The dialog itself holds the focus at first, so no edit shows a selection.
    setFocus(Qt::OtherFocusReason);
    update();
}

void CMixInPutCom::DestroyPanels()
{
    for (auto &panel : m_panels) {
        delete panel;
        panel = nullptr;
    }
    for (auto &pair : m_pairs)
        pair.reset();
}

void CMixInPutCom::ApplyTexts()
{
    setWindowTitle(QTr(StrId::MixerCaption));
    for (int i = 0; i < 12; ++i)
        m_labels[std::size_t(i)]->SetText(LabelText(i));
    update();
}

// ---- messages of the panels --------------------------------------------------------------------

LRESULT CMixInPutCom::OnReMapChanged(WPARAM wParam, LPARAM lParam)
{
    // wParam carries both the channel and the row, unpacked by mixrow.
    const int channel = mixrow::ChangeOutput(wParam);
    const int row = mixrow::ChangeRow(wParam);
    // The copy happens only when the changed channel's own flag is 1, and it goes to pair channel
    // / 2: channel 4 feeds pair 2.
    if (channel >= 0 && channel < 8 && g_BtlPair[std::size_t(channel)].load() == 1) {
        const CReMap_Dlg *panel = m_panels[std::size_t(channel)];
        IPairMixPanel *pair = m_pairs[std::size_t(channel / 2)].get();
        if (panel && pair && row >= 1 && row <= mixrow::kRows) {
            pair->SetRowText(row, panel->Edit(row)->text());
            pair->SetRowPos(row, panel->Slider(row)->GetPos());
        }
    }
    // The change is posted on to the view whether or not it was copied.
    if (m_pOwnerView)
        PostMessageTo(m_pOwnerView, ViewMsg::MixTable, wParam, lParam);
    return 0;
}

LRESULT CMixInPutCom::OnReMapSelect(WPARAM wParam, LPARAM)
{
    const int channel = int(wParam);
    // The check is against m_nLastSelected, so choosing the selected channel again, or one outside
    // 0 to 7, repaints nothing.
    if (channel == m_nLastSelected || channel < 0 || channel >= 8)
        return 0;
    // The old frame's area is repainted before the index changes, so no stale frame is left
    // behind.
    update(FrameRect(m_nSelected));
    m_nSelected = m_nLastSelected = channel;
    update(FrameRect(m_nSelected));
    return 0;
}

// ---- painting and keys -----------------------------------------------------------------------

void CMixInPutCom::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background bitmap follows g_bChinese.
    Skins::Blit(p, QPoint(0, 0), SkinType::Bitmap, g_bChinese.load() ? kBackgroundChinese : kBackgroundEnglish);
    // The frame lies inside its rectangle, one width on every side at every scale.
    FillInnerFrame(p, FrameRect(m_nSelected), ToQColor(kFrameColour));
}

void CMixInPutCom::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab ||
        key == Qt::Key_Backtab) {
        // Returning before QDialog::keyPressEvent means Esc never rejects the dialog and Enter
        // never presses a default button.
        setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool CMixInPutCom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab ||
            key == Qt::Key_Backtab) {
            // Returning true keeps the key from the child, so an edit never sees Enter or Tab.
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CMixInPutCom::changeEvent(QEvent *e)
{
    // A language change retranslates the title and labels before the base class handles the event.
    if (e->type() == QEvent::LanguageChange)
        ApplyTexts();
    QDialog::changeEvent(e);
}
