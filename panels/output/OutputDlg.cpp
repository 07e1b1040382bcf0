/*
 * Builds and drives the output page of the console: a response graph, eight output strips, a
 * master volume strip, a crossover column and 31 band columns of frequency, Q and gain edits,
 * sliders and bypass buttons. The page reads the selected output's record from the root set by
 * SetKTVData, chosen through the global g_nSelOutput, and RefreshChannel pushes that record into
 * every control. Control messages arrive through the page's CMessageTable, installed by
 * InstallMessageMap, and are routed to the crossover, speaker, pair and edit handlers. Keyboard
 * steps between edits come from the outkeys tables and are applied by SetFocusTo, SelectBandLabel
 * and RedrawGraph. The strips reach back into the page for link handling through the nested
 * LinkHost.
 */
#include "panels/output/OutputDlg.h"
#include "panels/output/BandPageKeys.h"

#include "services/Services.h"
#include "controls/BitButton.h"
#include "panels/input/Link_Dlg.h"
#include "panels/output/CFStatic.h"
#include "panels/output/Changnal_Line.h"
#include "panels/output/GainDlg.h"
#include "panels/output/OutRoute_Dlg.h"
#include "model/OutputRoute.h"
#include "controls/BitmapSlider.h"
#include "controls/ComBoxBtn.h"
#include "controls/CtrlMessages.h"
#include "controls/DELAC.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "controls/XPButton.h"
#include "model/DeviceImage.h"
#include "model/Filter.h"
#include "protocol/CommandFrame.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerType.h"
#include "panels/output/OutputDlgSkins.h"
#include "panels/output/OutputEdits.h"
#include "panels/output/OutputKeyNav.h"
#include "platform/GlobalData.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"
#include "res/Skins.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <mutex>

namespace {

// Converts a rectangle given in the page template's dialog units into pixels, using the page's own
// unit scale.
QRect Dlu(int x, int y, int w, int h)
{
    return DluRect(x, y, w, h, kPageUnits);
}

// Left edge (dialog units) of band column i: the template spaces the 31 columns 25 units apart.
int BandX(int i)
{
    return 25 * i;
}

// Creates a control as a child of the page and tags it with its control id, which Control() and
// the message handlers use to find it again.
template <class T>
T *Make(QWidget *parent, int id)
{
    auto *w = new T(parent);
    SetCtrlId(w, id);
    return w;
}

// True only for 0 <= output < kOutputs; every lookup of a strip or record by output index checks
// it first.
bool ValidOutput(int output)
{
    return output >= 0 && output < COutputDlg::kOutputs;
}

}  // namespace

// The page's answers to a strip's link button and its link menu, and to the link-group editor.
class COutputDlg::LinkHost : public ILinkButtonHost, public ILinkMaskHost {
public:
    // Holds a reference to the page, so the host must not outlive it; the page owns it through
    // m_linkHost.
    explicit LinkHost(COutputDlg &page) : m_page(page) {}
    bool IsChannelButtonOn(int output) const override
    {
        // An output without a strip reads as off rather than failing.
        const COutRoute_Dlg *s = m_page.Strip(output);
        return s && s->ChannelButton()->GetCheck() != 0;
    }
    void SetChannelButton(int output, bool on) override
    {
        if (COutRoute_Dlg *s = m_page.Strip(output))
            s->SetSelected(on ? 1 : 0);
    }
    bool IsLinkButtonOn(int output) const override
    {
        const COutRoute_Dlg *s = m_page.Strip(output);
        return s && s->LinkButton()->GetCheck() != 0;
    }
    void MuteGroupForCopy(int source, bool mute) override { outedit::MuteGroupForCopy(m_page.Sends(), source, mute); }
    void CopyToLinkGroup(int source, int) override { outedit::CopyToLinkGroup(m_page.Sends(), source); }
    void ShowGroupCopy(int source) override { m_page.ShowGroupCopy(source); }
    void SyncGroupSelection(int output, int linkValue) override { m_page.SyncGroupSelection(output, linkValue); }
    void RefreshChannel() override { m_page.RefreshChannel(); }
    void RedrawGraph() override { m_page.RedrawGraph(-1); }
    // A missing strip reports an empty mask, 0.
    int LinkMask(int output) const override
    {
        const COutRoute_Dlg *s = m_page.Strip(output);
        return s ? s->GetLinkMask() : 0;
    }
    void SetLinkMask(int output, int mask) override
    {
        if (COutRoute_Dlg *s = m_page.Strip(output))
            s->SetLinkMask(mask);
    }
    void SetEditorLink(int output, int mask) override { m_page.SetEditorLink(output, mask); }
    void PostLinkApply(int a, int b) override { m_page.Messages()->PostMessage(WM_LINKDLG_APPLY, WPARAM(a), LPARAM(b)); }
    // Runs the link-group editor modally, with this host as its callback target. Create and join
    // modes are set as opposites, so exactly one of them is on.
    void OpenLinkEditor(int output, bool create) override
    {
        CLink_Dlg dlg(*this, m_page.Boxes(), m_page.window());
        dlg.m_nOwnOutput = output;
        dlg.m_bCreateMode = create ? 1 : 0;
        dlg.m_bJoinMode = create ? 0 : 1;
        dlg.DoModal();
    }

private:
    COutputDlg &m_page;
};

// Order matters: the message table exists before InitControls builds controls that post to it, the
// map is installed once the controls exist, and the page registers with the registry only when
// fully built.
COutputDlg::COutputDlg(IChannelSends &sends, IDeviceSync &sync, IMessageBoxService &boxes, CPageRegistry &pages,
                       QWidget *parent)
    : QWidget(parent), m_sends(sends), m_sync(sync), m_boxes(boxes), m_pages(pages)
{
    setObjectName(QStringLiteral("OutputDlg"));
    // The page's edits are laid out in this face from the start instead of the default one first.
    setFont(g_fontArial14);
    RegisterOutputPageSkins();
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Escape gives the focus to the page itself.
    setFocusPolicy(Qt::ClickFocus);
    m_table = CMessageTable::Ensure(this);
    InitControls();
    InstallMessageMap();
    resize(kWidth, kHeight);
    m_pages.RegisterOutputPage(*this);
}

// Removes the page from the registry that the constructor registered it with.
COutputDlg::~COutputDlg()
{
    m_pages.WithdrawOutputPage(*this);
}

// ---- geometry --------------------------------------------------------------------------------------

QRect COutputDlg::GraphRect()
{
    return Dlu(116, 3, 811, 141);
}

// Example: i = 1 gives 509 / 2 = 254, which is trunc(254.5); i = 7 gives 2147 / 2 = 1073.
QRect COutputDlg::StripRect(int i)
{
    // x = trunc(118 + 136.5 i), computed in halves to stay exact.
    return QRect((236 + 273 * i) / 2, 413, 119, 254);
}

void COutputDlg::InitControls()
{
    // The response graph, bound to the records by SetKTVData.
    m_graph = new CCFStatic(this);
    SetCtrlId(m_graph, IDC_GRAPH);
    m_graph->setGeometry(GraphRect());
    m_graph->SetOwner(this);

    // The eight output strips along the bottom, the master volume strip at their left and the
    // curve overlay selector right of the graph.
    m_linkHost = std::make_unique<LinkHost>(*this);
    // Each strip starts in a one-bit link group of its own: strip 3 gets mask 1 << 3 = 8. All
    // strips start deselected.
    for (int i = 0; i < kOutputs; ++i) {
        auto *strip = new COutRoute_Dlg(this, i);
        strip->SetBackground(851);
        strip->SetChannelButtonBitmaps(818 + 3 * i, 817 + 3 * i, 819 + 3 * i);
        strip->SetFaderChannelBitmaps(281, 281, 0, CBitmapSlider::kKeyFromPixel, 0, 0);
        strip->SetFaderThumbBitmaps(358, 280, 0, CBitmapSlider::kKeyFromPixel, 0, 0);
        strip->setGeometry(StripRect(i));
        strip->SetChannel(i);
        strip->SetLinkHost(m_linkHost.get());
        strip->SetSelected(0);
        strip->SetLinkMask(1 << i);
        m_strips[std::size_t(i)] = strip;
    }
    // Only the strip that Strip() returns for the global selection is marked, so an index that
    // yields no strip selects none.
    if (COutRoute_Dlg *selected = Strip(g_nSelOutput.load()))
        selected->SetSelected(1);
    m_masterStrip = new CGainDlg(m_sync, this);
    m_masterStrip->SetBackgroundBitmap(739);
    m_masterStrip->SetDropDownState(848, 847);
    m_masterStrip->SetSliderChannelBitmaps(357, 357, 0, CBitmapSlider::kKeyFromPixel, 0, 0);
    m_masterStrip->SetSliderThumbBitmaps(358, 282, 1, CBitmapSlider::kKeyFromPixel, 0, 0);
    m_masterStrip->SetSliderRange(0, CGainDlg::kVolumeMax, 0);
    m_masterStrip->setGeometry(MasterStripRect());
    m_overlay = new CChangnal_Line(this);
    m_overlay->setGeometry(OverlaySelectorRect());
    m_overlay->SetPageRefresh([this] { RefreshChannel(); });

    // Crossover column: family list, frequency edit and slope list of the high-pass, then the same
    // of the low-pass.
    const auto makeList = [this](int id, int notifyId, QRect r) {
        auto *list = Make<CComBoxBtn>(this, id);
        list->SetBitmaps(701, 702);
        list->resize(r.size());
        list->move(r.topLeft());
        list->SetFonts(g_fontArial14, g_fontArial14);
        list->CreateDropList(this, notifyId);
        list->SetHoverOpen(1);
        return list;
    };
    m_listHpfFamily = makeList(IDC_HPF_FAMILY, NID_HPF_FAMILY, Dlu(35, 32, 68, 13));
    m_listHpfSlope = makeList(IDC_HPF_SLOPE, NID_HPF_SLOPE, Dlu(35, 83, 68, 13));
    m_listLpfFamily = makeList(IDC_LPF_FAMILY, NID_LPF_FAMILY, Dlu(35, 142, 68, 13));
    m_listLpfSlope = makeList(IDC_LPF_SLOPE, NID_LPF_SLOPE, Dlu(35, 194, 68, 13));
    // The spin is never shown: it holds the value and range, 20..20000, for the edit it is buddied
    // to. The event filter lets eventFilter see the edit's Tab and Enter keys.
    const auto makeFreq = [this](int editId, int spinId, QRect r, CNumEdit *&edit, CNumSpin *&spin) {
        edit = Make<CNumEdit>(this, editId);
        edit->setGeometry(r);
        edit->SetType(8);
        edit->setFont(g_fontArial14);
        edit->setMaxLength(7);
        edit->installEventFilter(this);
        spin = Make<CNumSpin>(this, spinId);
        spin->SetBuddy(edit);
        spin->SetRange(20, 20000);
        spin->hide();
    };
    makeFreq(IDC_HPF_FREQ, IDC_HPF_FREQ_SPIN, Dlu(35, 59, 68, 11), m_editHpf, m_spinHpf);
    makeFreq(IDC_LPF_FREQ, IDC_LPF_FREQ_SPIN, Dlu(35, 169, 68, 11), m_editLpf, m_spinLpf);
    FillFamilyLists();
    FillHpfSlopeList();
    FillLpfSlopeList();

    // The 31 band columns: label, frequency, Q and gain edits, slider, bypass button. The edits
    // take the size of Arial 12 in its narrow cut: a column is too narrow for five digits of the
    // regular cut ("20000" takes 30 pixels there, the edit shows 26).
    const QFont bandFont = MakeFont(QStringLiteral("Arial Narrow"), 12);
    for (int i = 0; i < kBands; ++i) {
        const int x = BandX(i);
        m_label[i] = new CFontStatic(this, IDC_BAND_LABEL + i, 0x20);
        m_label[i]->SetWindowText(QString::number(i + 1));
        m_label[i]->SetFontStatic(QString(), 14, RGB(255, 255, 255), 1);
        m_label[i]->SetFontStyle(0x20);
        m_label[i]->setGeometry(Dlu(133 + x, 155, 27, 9));

        // Each band edit gets the same column x and a hidden spin buddy; only the row height and
        // the ids differ between frequency, Q and gain.
        const auto makeEdit = [this, x, &bandFont](int editId, int spinId, int y, CNumEdit *&edit, CNumSpin *&spin) {
            edit = Make<CNumEdit>(this, editId);
            edit->setGeometry(Dlu(135 + x, y, 25, 10));
            edit->setFont(bandFont);
            edit->installEventFilter(this);
            spin = Make<CNumSpin>(this, spinId);
            spin->SetBuddy(edit);
            spin->hide();
        };
        makeEdit(IDC_BAND_FREQ + i, IDC_BAND_FREQ_SPIN + i, 171, m_editFreq[i], m_spinFreq[i]);
        m_editFreq[i]->SetType(4);
        m_spinFreq[i]->SetRange(20, 20000);
        makeEdit(IDC_BAND_Q + i, IDC_BAND_Q_SPIN + i, 183, m_editQ[i], m_spinQ[i]);
        m_editQ[i]->SetType(11);
        m_spinQ[i]->SetRange(0, 295);
        // The gain spin's range 80..320 spans 240 steps, as many as the slider's 0..240.
        makeEdit(IDC_BAND_GAIN + i, IDC_BAND_GAIN_SPIN + i, 195, m_editGain[i], m_spinGain[i]);
        m_editGain[i]->SetScale(0.1);
        m_editGain[i]->SetOffset(20.0);
        m_editGain[i]->SetType(10);
        m_spinGain[i]->SetRange(80, 320);

        auto *slider = Make<CBitmapSlider>(this, IDC_BAND_SLIDER + i);
        slider->SetChannelBitmaps(610, 610, 0);
        slider->SetThumbBitmaps(611, 613, 1, CBitmapSlider::kKeyFromPixel);
        slider->SetRange(0, 240);
        slider->EnableMoveNotify(1);
        slider->SetMargin(5, 1, 1, 1);
        slider->SetValueMode(10);
        // Slider and gain edit are wired both ways, through SetBuddyEdit and SetLinkedWnd, so
        // moving either updates the other.
        slider->SetBuddyEdit(m_editGain[i]);
        const QRect column = Dlu(135 + x, 208, 25, 1);
        // The slider is centred on the column's middle, one pixel right of exact centre; the
        // one-unit-high column rectangle only supplies that middle and the top.
        slider->move(column.center().x() - slider->width() / 2 + 1, column.top());
        m_editGain[i]->SetLinkedWnd(slider);
        m_slider[i] = slider;

        auto *bypass = new CXPButton(this, IDC_BAND_BYPASS + i);
        bypass->SetBitmaps(8832, 8833, 8833, 8830, 8831, 8831);
        bypass->SetHoverRect(1);
        // It has its skin's size since SetBitmaps: centred under the slider by that.
        bypass->move(column.center().x() - bypass->width() / 2 + 1, Dlu(0, 259, 1, 1).top());
        m_btnBypass[i] = bypass;
    }

    // PEQ/GEQ, all-bypass and reset at the right of the band rows; their skins come with the
    // language (SwitchLanguage).
    m_btnEqMode = new CXPButton(this, IDC_EQ_MODE);
    m_btnAllBypass = new CXPButton(this, IDC_ALL_BYPASS);
    m_btnReset = new CXPButton(this, IDC_EQ_RESET);
    // The sizes are set here so LayoutControls can right-align the buttons before their skins
    // arrive.
    for (CXPButton *b : {m_btnEqMode, m_btnAllBypass, m_btnReset})
        b->resize(kEqButtonSize);

    // Hidden controls of the selected output.
    m_editOutGain = Make<CNumEdit>(this, IDC_OUT_GAIN);
    m_editOutGain->SetScale(0.1);
    m_editOutGain->SetOffset(60.0);
    m_editOutGain->SetType(23);
    m_editOutGain->setMaxLength(6);
    m_editOutGain->setFont(g_fontArial14);
    m_spinOutGain = Make<CNumSpin>(this, IDC_OUT_GAIN_SPIN);
    m_spinOutGain->SetBuddy(m_editOutGain);
    m_spinOutGain->SetRange(0, 600);
    m_sliderOutGain = Make<CBitmapSlider>(this, IDC_OUT_GAIN_SLIDER);
    m_sliderOutGain->SetChannelBitmaps(281, 283, 0);
    m_sliderOutGain->SetThumbBitmaps(280, 282, 1, CBitmapSlider::kKeyFromPixel);
    m_sliderOutGain->SetRange(0, 600);
    m_sliderOutGain->SetMargin(38, 0, 1, 2);
    m_sliderOutGain->SetBuddyEdit(m_editOutGain);
    m_sliderOutGain->EnableMoveNotify(1);
    m_editOutGain->SetLinkedWnd(m_sliderOutGain);
    for (QWidget *w : {static_cast<QWidget *>(m_editOutGain), static_cast<QWidget *>(m_spinOutGain),
                       static_cast<QWidget *>(m_sliderOutGain)})
        w->hide();
    m_btnPolarity = new CBitButton(this, IDC_POLARITY);
    m_btnPolarity->hide();
    // Each row holds the edit id, its spin's id and the id of the spin button the edit creates;
    // the row index is also the edit's type, so the ms row is type 0, cm 1 and inch 2.
    static constexpr int kDelayIds[3][3] = {{IDC_DELAY_MS, IDC_DELAY_MS_SPIN, 4016},
                                            {IDC_DELAY_CM, IDC_DELAY_CM_SPIN, 4017},
                                            {IDC_DELAY_INCH, IDC_DELAY_INCH_SPIN, 4018}};
    for (int k = 0; k < 3; ++k) {
        m_editDelay[k] = Make<CNumEdit>(this, kDelayIds[k][0]);
        m_spinDelay[k] = Make<CNumSpin>(this, kDelayIds[k][1]);
        m_spinDelay[k]->SetBuddy(m_editDelay[k]);
        m_editDelay[k]->SetType(k);
        m_spinDelay[k]->SetRange(0, 960);
        m_spinDelay[k]->SetMode(2);
        m_editDelay[k]->SetValue(0);
        m_editDelay[k]->setFont(g_fontArial14);
        m_editDelay[k]->setMaxLength(10);
        m_editDelay[k]->CreateSpinButton(kDelayIds[k][2]);
        m_editDelay[k]->AttachSpin(kDelayIds[k][1], m_spinDelay[k]);
        m_editDelay[k]->hide();
        m_spinDelay[k]->hide();
    }
    m_btnLanguage = new CBitButton(this, IDC_LANGUAGE);
    m_btnLanguage->SetDisabledBitmaps(797, 796);
    m_btnLanguage->setEnabled(false);
    m_btnLanguage->hide();
    m_btnVolumePage = new CBitButton(this, IDC_VOLUME_PAGE);
    m_btnVolumePage->hide();
    m_btnInputIndicator = new CBitButton(this, IDC_INPUT_INDICATOR);
    m_btnInputIndicator->setEnabled(false);
    m_btnInputIndicator->hide();

    // The delay-unit selector, milliseconds checked.
    m_delayUnit = new CDELAC(this, IDC_DELAY_UNIT);
    m_delayUnit->setGeometry(DelayUnitRect());

    MakeSpeakerButtons();
    MakePairButtons();

    // Layout runs after every control exists, and SwitchLanguage comes last to give the
    // language-dependent skins.
    LayoutControls();
    SwitchLanguage();
}

void COutputDlg::LayoutControls()
{
    // The three equaliser buttons in the column right of the band rows, at the template's heights.
    const auto place = [this](CXPButton *b, int yDlu) { b->move(width() - 4 - b->width(), Dlu(913, yDlu, 21, 14).top()); };
    place(m_btnEqMode, 158);
    place(m_btnAllBypass, 205);
    place(m_btnReset, 250);
}

void COutputDlg::resizeEvent(QResizeEvent *e)
{
    // Every place is fixed relative to the page's top left; the background fills the rest.
    LayoutControls();
    QWidget::resizeEvent(e);
}

// A linear search of direct children only, returning the first match or null. Controls inside
// strips are not found this way, which is why SetFocusTo treats the master and last-strip edits
// separately.
QWidget *COutputDlg::Control(int id) const
{
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (GetCtrlId(w) == id)
            return w;
    return nullptr;
}

// ---- messages ------------------------------------------------------------------------------------

void COutputDlg::InstallMessageMap()
{
    CMessageTable &t = *m_table;
    t.On(WM_OUTSTRIP_SELECT, [this](WPARAM w, LPARAM) {
        OnSelectChannel(int(w));
        return LRESULT(0);
    });
    t.On(WM_CURVE_BAND_CHANGED, [this](WPARAM w, LPARAM) {
        SyncFromCurve(int(w));
        return LRESULT(0);
    });
    // These two messages are accepted and ignored, answering 0.
    t.On(WM_CURVE_KILLFOCUS, [](WPARAM, LPARAM) { return LRESULT(0); });
    t.On(WM_CTRL_MOUSEMOVE, [](WPARAM, LPARAM) { return LRESULT(0); });
    t.On(WM_NUMEDIT_KEY, [this](WPARAM w, LPARAM l) { return OnNumEditKey(int(w), int(l)); });
    t.On(WM_NUMEDIT_ENTER, [this](WPARAM w, LPARAM) { return OnNumEditEnter(int(w)); });
    t.On(WM_COMBOXBTN_SELECT, [this](WPARAM w, LPARAM) { return OnFilterListSelect(int(w)); });
    t.On(WM_COMMAND, [this](WPARAM w, LPARAM) { return OnCommand(int(LOWORD(w)), int(HIWORD(w))); });
    InstallEditMessages();
}

// The notification code is ignored: any command from a crossover frequency edit or its spin
// re-reads that frequency.
LRESULT COutputDlg::OnCommand(int id, int)
{
    switch (id) {
    case IDC_HPF_FREQ:
    case IDC_HPF_FREQ_SPIN:
        OnHpfFreqChanged();
        break;
    case IDC_LPF_FREQ:
    case IDC_LPF_FREQ_SPIN:
        OnLpfFreqChanged();
        break;
    default:
        // Ids outside the crossover edits are tried in order: a speaker-type button (nonzero
        // type), then a pair button (index >= 0), and anything else goes to the edit commands.
        if (const int type = SpeakerTypeOfButton(id))
            OnSpeakerButton(type);
        else if (const int k = PairOfButton(id); k >= 0)
            OnPairButton(k);
        else
            OnEditCommand(id);
        break;
    }
    return 0;
}

// ---- selection and refresh -----------------------------------------------------------------------

void COutputDlg::SetKTVData(CKTV_Data *root)
{
    // The graph is bound and shows output 0 here; the selected output is shown only when
    // RefreshChannel next calls ShowOutput(sel).
    m_root = root;
    m_graph->SetData(root, CCFStatic::kDataOutput);
    m_graph->ShowOutput(0);
    m_graph->SetMode(CCFStatic::kModeOutput);
}

void COutputDlg::Show(int showCommand)
{
    // Every show command except SW_HIDE makes the page visible.
    setVisible(showCommand != SW_HIDE);
}

// Null when no root is set or the global selection lies outside 0..kOutputs-1.
CKTV_OutData *COutputDlg::CurrentOutput() const
{
    if (!m_root)
        return nullptr;
    const int sel = g_nSelOutput.load();
    return ValidOutput(sel) ? m_root->GetOut(sel) : nullptr;
}

void COutputDlg::RedrawGraph(int item)
{
    m_graph->Redraw(item);
}

// Reads and clears the graph's released flag, so each release is reported to only one caller.
bool COutputDlg::TakeGraphReleased()
{
    if (!m_graph->GetReleased())
        return false;
    m_graph->SetReleased(0);
    return true;
}

void COutputDlg::MarkSelectedModified() const
{
    outedit::MarkModified(g_nSelOutput.load());
}

// The 16 bytes starting at item 33 of each output's block are copied under g_csImage, and only
// afterwards given to the records, so the lock is held just for the copy. The first 8 bytes go to
// group 33 and the next 8 to group 34.
void COutputDlg::LoadChannelRecords()
{
    if (m_root) {
        // The source levels of every output, copied out of the image in one piece.
        std::array<std::array<std::uint8_t, 16>, kOutputs> levels{};
        {
            std::lock_guard lock(g_csImage);
            for (int i = 0; i < kOutputs; ++i) {
                const auto block = g_CurImage.Block(OBJ_OUTPUT, i);
                std::copy_n(block.begin() + 33 * DeviceImage::kItemSize, 16, levels[i].begin());
            }
        }
        for (int i = 0; i < kOutputs; ++i) {
            if (CKTV_OutData *out = m_root->GetOut(i)) {
                out->SetGroup33(levels[i].data());
                out->SetGroup34(levels[i].data() + 8);
            }
        }
    }
    // Runs even without a root; RefreshChannel then returns at once, but the speaker buttons are
    // still reassigned and hidden.
    RefreshChannel();
    AssignSpeakerButtons();
    HideSpeakerButtons();
}

// Pushes the selected output's record into every control; nothing is refreshed when there is no
// current output.
void COutputDlg::RefreshChannel()
{
    CKTV_OutData *out = CurrentOutput();
    if (!out)
        return;
    const int sel = g_nSelOutput.load();
    for (int i = 0; i < kOutputs; ++i) {
        COutRoute_Dlg *strip = m_strips[std::size_t(i)];
        // A strip's flag is written only when it differs from whether the strip is the selected
        // one.
        if (strip->GetSelectedFlag() != (i == sel ? 1 : 0))
            strip->SetSelectedFlag(i == sel ? 1 : 0);
    }
    CheckLinkedSpeakerButtons(sel);
    RefreshEQ();
    ShowCrossovers();
    HighlightBandLabel(0, false);
    HighlightEdit(0, 0, false);
    m_spinOutGain->ShowValue(out->GetGain());
    m_sliderOutGain->SetInvertedPos(out->GetGain());
    for (int i = 0; i < kOutputs; ++i)
        ShowStrip(i);
    m_masterStrip->SetGain(g_nMasterVolume);
    // With eight outputs k runs 0..3, the pairs (0,1), (2,3), (4,5) and (6,7); only pairs whose
    // even member has a bridged partner (>= 0) get their panel refreshed.
    for (int k = 0; 2 * k + 1 < kOutputs; ++k)
        if (BridgedPartner(2 * k) >= 0)
            RefreshPairPanel(k);
    m_btnPolarity->SetCheck(out->GetPolarity());
    m_graph->ShowOutput(sel);
    ShowInputIndicator();
    RefreshMuteButtons();
    update();
}

void COutputDlg::ShowStrip(int i)
{
    // Missing root, out-of-range index or absent record all leave the strip untouched.
    CKTV_OutData *o = m_root && ValidOutput(i) ? m_root->GetOut(i) : nullptr;
    if (!o)
        return;
    COutRoute_Dlg *strip = m_strips[std::size_t(i)];
    strip->SetGain(o->GetGain());
    strip->SetDelay(o->GetDelay());
    strip->SetMute(o->GetOn());
    strip->SetPhase(o->GetPolarity());
    // Toggles 1..4 show the routing entries 1, 2, 0 and 4.
    static constexpr int kToggleEntry[4] = {1, 2, 0, 4};
    for (int k = 0; k < 4; ++k)
        strip->SetRoute(k + 1, g_OutRouteBits[std::size_t(i)][std::size_t(kToggleEntry[k])].load());
}

void COutputDlg::RefreshEQ()
{
    CKTV_OutData *out = CurrentOutput();
    if (!out)
        return;
    // The all-bypass state is recomputed before the rows are drawn; the EQ mode then decides which
    // band edits are enabled.
    UpdateAllBypassButton();
    const int geq = out->GetEqMode();
    m_btnEqMode->SetCheck(geq);
    EnableBandRows(geq);
    for (int i = 0; i < kBands; ++i)
        ShowBandRow(i);
    HighlightBandLabel(0, false);
    HighlightEdit(0, 0, false);
}

void COutputDlg::ShowBandRow(int i)
{
    CKTV_OutData *out = CurrentOutput();
    CFilter *band = out ? out->GetBand(i) : nullptr;
    if (!band)
        return;
    // The record's values as they are: a gain a file or the device brought beyond the row's
    // +-12 dB reads as it is, and its slider stops at the end.
    m_spinFreq[i]->ShowValue(band->GetFreq());
    m_spinQ[i]->ShowValue(band->GetBandwidthIndex());
    m_spinGain[i]->ShowValue(band->GetGainCode());
    m_slider[i]->SetInvertedPos(band->GetGainCode());
    // The band keeps the slider it is shown on, so later changes to the band reach this slider.
    band->AttachSlider(m_slider[i]);
    ShowBandBypass(band->IsNeutral(), i);
}

void COutputDlg::ShowBandBypass(bool neutral, int i)
{
    // Out-of-range band indices are ignored.
    if (i < 0 || i >= kBands)
        return;
    m_btnBypass[i]->SetCheck(neutral ? 1 : 0);
    if (!neutral)
        return;
    // A neutral band shows 0 dB; its stored gain stays.
    m_spinGain[i]->SetPos(200);
    m_slider[i]->SetInvertedPos(200);
}

void COutputDlg::EnableBandRows(bool geq)
{
    // In GEQ mode the frequency and Q edits are disabled; the gain edits stay usable in both
    // modes.
    for (int i = 0; i < kBands; ++i) {
        m_editFreq[i]->EnableWindow(!geq);
        m_editQ[i]->EnableWindow(!geq);
    }
}

void COutputDlg::ColourGeqSliders()
{
    CKTV_OutData *out = CurrentOutput();
    if (!out)
        return;
    const bool geq = out->GetEqMode() != 0;
    const int h = out->GetHpf()->GetFreq(), l = out->GetLpf()->GetFreq();
    for (int i = 0; i < kBands; ++i) {
        const int f = g_IsoFreq31[i];
        // In PEQ mode every slider is lit; in GEQ a band is lit only when its ISO frequency lies
        // within [high-pass, low-pass], ends included. Example: with h = 100 and l = 8000, a band
        // at 63 is dimmed, one at 100 lit.
        const bool lit = !geq || (h <= f && f <= l);
        lit ? m_slider[i]->SetThumbBitmaps(611, 613, 1, CBitmapSlider::kKeyFromPixel)
            : m_slider[i]->SetThumbBitmaps(612, 612, 1, CBitmapSlider::kKeyFromPixel);
    }
}

void COutputDlg::UpdateAllBypassButton()
{
    if (CKTV_OutData *out = CurrentOutput()) {
        // The flat flag is recomputed from the bands before it is read, so the button never shows
        // a stale value.
        out->UpdateEqFlat();
        m_btnAllBypass->SetCheck(out->GetEqFlat() ? 1 : 0);
    }
}

// Link value 0 means unlinked: then only c itself changes. Otherwise every strip with the same
// link value follows, e.g. c = 2 with link value 3 also (de)selects each other strip whose value
// is 3.
void COutputDlg::SelectStripsOf(int c, int on)
{
    const int link = LinkValueOf(c);
    for (int i = 0; i < kOutputs; ++i)
        if (i == c || (link != 0 && LinkValueOf(i) == link))
            m_strips[std::size_t(i)]->SetSelected(on);
}

void COutputDlg::OnSelectChannel(int output)
{
    // The old group is deselected before the global changes, since SelectStripsOf finds the group
    // from the index it is given.
    if (!ValidOutput(output))
        return;
    SelectStripsOf(g_nSelOutput.load(), 0);
    g_nSelOutput = output;
    SelectStripsOf(output, 1);
    // A selected strip with its link button on becomes the link anchor; the anchor group is the
    // link value minus one.
    if (m_strips[std::size_t(output)]->LinkButton()->GetCheck()) {
        g_bLinkAnchor = 1;
        g_nLinkAnchorChannel = output;
        g_nLinkAnchorGroup = LinkValueOf(output) - 1;
    }
    RefreshChannel();
    update();
}

void COutputDlg::ShowInputIndicator()
{
    // The selected input is clamped to 0..6 before it picks one of the seven indicator skins for
    // the current language.
    const int input = std::clamp(g_nSelInput.load(), 0, 6);
    const int bitmap = (g_bChinese.load() ? 459 : 452) + input;
    m_btnInputIndicator->SetDisabledBitmaps(bitmap, bitmap);
}

void COutputDlg::RefreshMuteButtons()
{
    for (int i = 0; i < kOutputs; ++i)
        if (CKTV_OutData *o = m_root ? m_root->GetOut(i) : nullptr)
            m_strips[std::size_t(i)]->MuteButton()->SetCheck(o->GetOn());
}

// Keeps the current selection when its output has a working speaker type; otherwise selects the
// lowest-numbered typed output, and does nothing when none is typed.
void COutputDlg::SelectTypedOutput()
{
    if (GetWorkingSpeakerType(g_nSelOutput.load()) != 0)
        return;
    for (int i = 0; i < kOutputs; ++i) {
        if (GetWorkingSpeakerType(i) != 0) {
            OnSelectChannel(i);
            return;
        }
    }
}

void COutputDlg::CheckChannelSelection()
{
    // Outside speaker-type mode nothing is checked.
    if (!g_bSpeakerTypeMode.load())
        return;
    bool anyTyped = false;
    for (int i = 0; i < kOutputs; ++i)
        anyTyped = anyTyped || GetWorkingSpeakerType(i) != 0;
    // With no typed output left the mode is switched off first, so SelectAssignedChannel takes its
    // non-typed branch.
    if (!anyTyped) {
        g_bSpeakerTypeMode = 0;
        SelectAssignedChannel();
        return;
    }
    SelectTypedOutput();
}

void COutputDlg::SelectAssignedChannel()
{
    if (!g_bSpeakerTypeMode.load()) {
        // The refresh callback may be unset, in which case nothing happens.
        if (m_refreshAssignments)
            m_refreshAssignments();
        return;
    }
    SelectTypedOutput();
}

void COutputDlg::SetInputMode(int mode)
{
    for (COutRoute_Dlg *strip : m_strips)
        strip->SetSourceLabelColours(mode);
}

// ---- highlights ----------------------------------------------------------------------------------

void COutputDlg::HighlightBandLabel(int i, bool on)
{
    // Only one label is red at a time: the previous one is always restored to white, so a call
    // with on = false just clears the highlight. An out-of-range index with on = true also only
    // clears.
    if (m_pHighlightLabel)
        m_pHighlightLabel->SetFontStatic(QString(), 14, RGB(255, 255, 255), 1);
    m_pHighlightLabel = nullptr;
    if (on && i >= 0 && i < kBands) {
        m_pHighlightLabel = m_label[i];
        m_pHighlightLabel->SetFontStatic(QString(), 14, RGB(255, 0, 0), 1);
    }
}

void COutputDlg::SelectBandLabel(int i)
{
    HighlightBandLabel(i, true);
    RedrawGraph(i);
}

// Works like HighlightBandLabel for edits: kind 0 picks the frequency edit, 1 the Q edit and any
// other value the gain edit.
void COutputDlg::HighlightEdit(int i, int kind, bool on)
{
    if (m_pHighlightEdit)
        m_pHighlightEdit->SetHighlight(0);
    m_pHighlightEdit = nullptr;
    if (!on || i < 0 || i >= kBands)
        return;
    CNumEdit *edit = kind == 0 ? m_editFreq[i] : kind == 1 ? m_editQ[i] : m_editGain[i];
    m_pHighlightEdit = edit;
    edit->SetHighlight(1);
}

// ---- keys ----------------------------------------------------------------------------------------

bool COutputDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab and Backtab are consumed when HandlePageKey says they were handled. Return, Enter
        // and Escape are handled but still passed on to the edit.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return HandlePageKey(key->key());
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
            HandlePageKey(key->key());
    }
    return QWidget::eventFilter(watched, event);
}

bool COutputDlg::HandlePageKey(int key)
{
    // The band key handler is told whether the page is in GEQ mode.
    return HandleBandPageKey(*this, *m_table, key, m_btnEqMode->GetCheck() != 0);
}

void COutputDlg::SetFocusTo(int id)
{
    // Two steps of the walk leave the page's own edits: Right from the last gain edit reaches the
    // master volume strip's edit, Left from the high-pass edit the delay edit of the last strip.
    QWidget *w = nullptr;
    if (id == outkeys::kMasterVolumeEdit)
        w = m_masterStrip ? m_masterStrip->VolumeEdit() : nullptr;
    else if (id == outkeys::kLastStripDelayEdit)
        w = Strip(kOutputs - 1) ? Strip(kOutputs - 1)->DelayEdit() : nullptr;
    else
        w = Control(id);
    // An id that matches no child, or a missing strip, leaves the focus where it is.
    if (w)
        w->setFocus(Qt::TabFocusReason);
}

LRESULT COutputDlg::OnNumEditKey(int id, int key)
{
    // Keys other than Left and Right only move the graph's pointer out.
    if (key == outkeys::kLeft)
        FocusPrevious(id);
    else if (key == outkeys::kRight)
        FocusNext(id);
    // The pointer leaves the graph, so its hover does not fight the keyboard's selection.
    m_graph->MovePointerOutside();
    return 0;
}

LRESULT COutputDlg::OnNumEditEnter(int id)
{
    // A step with focus 0 moves no focus, and a negative band or redraw item skips that part.
    const outkeys::Step step = outkeys::EnterStep(id, m_btnEqMode->GetCheck() != 0);
    if (step.focus)
        SetFocusTo(step.focus);
    if (step.selectBand >= 0)
        SelectBandLabel(step.selectBand);
    if (step.redrawItem >= 0)
        RedrawGraph(step.redrawItem);
    return 0;
}

void COutputDlg::FocusNext(int id)
{
    const outkeys::Step step = outkeys::KeyStep(outkeys::kRight, id, m_btnEqMode->GetCheck() != 0);
    if (step.focus)
        SetFocusTo(step.focus);
    if (step.selectBand >= 0)
        SelectBandLabel(step.selectBand);
    if (step.redrawItem >= 0)
        RedrawGraph(step.redrawItem);
}

void COutputDlg::FocusPrevious(int id)
{
    const outkeys::Step step = outkeys::KeyStep(outkeys::kLeft, id, m_btnEqMode->GetCheck() != 0);
    if (step.focus)
        SetFocusTo(step.focus);
    if (step.selectBand >= 0)
        SelectBandLabel(step.selectBand);
    if (step.redrawItem >= 0)
        RedrawGraph(step.redrawItem);
}

// Leaves an edit that already has focus alone. Otherwise it posts a Right key from the pseudo
// position before the first gain edit (GEQ) or first frequency edit (PEQ), so the usual key walk
// lands on that first edit once the message is handled.
void COutputDlg::FocusFirstBand()
{
    if (qobject_cast<CNumEdit *>(focusWidget()))
        return;
    const bool geq = m_btnEqMode->GetCheck() != 0;
    m_table->PostMessage(WM_NUMEDIT_KEY, WPARAM(geq ? kBeforeFirstGain : kBeforeFirstFreq), LPARAM(VK_RIGHT));
    HighlightEdit(0, 0, false);
}

// ---- painting and language -----------------------------------------------------------------------

void COutputDlg::paintEvent(QPaintEvent *)
{
    // The page's background straight into the window, clipped to what needs painting: no
    // page-sized pixmap is rendered or kept.
    QPainter p(this);
    // The background is drawn at the skin's natural size from the top-left corner.
    const QRect background(QPoint(0, 0), Skins::NaturalSize(SkinType::Bitmap, 286));
    // The console ground only where the page is larger than its background.
    for (const QRect &r : QRegion(rect()).subtracted(background))
        p.fillRect(r, QColor(Skins::Palette::Background));
    p.setClipRect(background, Qt::IntersectClip);
    PaintOutputPageBackground(p, background, g_bChinese.load() != 0);
}

void COutputDlg::changeEvent(QEvent *e)
{
    // Skins are switched only once InitControls has made the buttons.
    if (e->type() == QEvent::LanguageChange && m_btnEqMode)
        SwitchLanguage();
    QWidget::changeEvent(e);
}
