/*
 * Runs the input page: the input select buttons, the aux-mode and Hi-Level buttons, the
 * main-source button with its popup menu, the EQ action buttons, the curve graph and a replaceable
 * connector picture. Window-style messages reach the page through the CMessageTable filled in
 * InstallMessageMap. OnCommand routes input, aux, Hi-Level and source ids and hands every other id
 * to the equaliser code. Selection state is shared through globals (g_nSelInput, g_nInputGroup,
 * g_nInputOption, g_bAltInputMode and g_ModeItemTable). Handlers update those globals and queue
 * the SYS_INPUT device command. ShowSelectedInput then redraws the buttons, and RefreshInput
 * reloads the strips and graph from the CKTV_Data bound by SetKTVData.
 */
#include "panels/input/InPutDlg.h"

#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/CtrlMessages.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "controls/XPButton.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "model/ModeItemTable.h"
#include "model/Music_InData.h"
#include "panels/input/InMode_Dlg.h"
#include "panels/input/InPutDlgSkins.h"
#include "panels/input/InputChoice.h"
#include "panels/input/InputConnectors.h"
#include "panels/input/InputMessages.h"
#include "panels/output/CFStatic.h"
#include "panels/output/OutputMessages.h"
#include "platform/GlobalData.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Language.h"
#include "platform/qt/MenuPlace.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"
#include "protocol/CommandFrame.h"
#include "res/Skins.h"
#include "services/Services.h"

#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

// True for input indices 0..kInputs-1; used before indexing m_btnInput or asking the data for an
// input record.
bool ValidInput(int n) { return n >= 0 && n < CInPutDlg::kInputs; }

// The main source shown on the button (0..6; another value shows OFF).
int MainSource()
{
    const int s = g_ModeItemTable.mainSource;
    // Any table value outside 0..kModeSourceCount-1, such as -1, is reported as kModeSourceOff, so
    // callers never add that raw value to a bitmap base.
    return s >= 0 && s < kModeSourceCount ? s : kModeSourceOff;
}

}  // namespace

CInPutDlg::CInPutDlg(IChannelSends &sends, IDeviceSync &sync, IMessageBoxService &boxes, QWidget *parent)
    : QWidget(parent), m_sends(sends), m_sync(sync), m_boxes(boxes)
{
    setObjectName(QStringLiteral("InPutDlg"));
    // Skins are registered before InitControls asks for bitmap sizes and images, and the message
    // table exists before InstallMessageMap fills it.
    RegisterInputPageSkins();
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    m_table = CMessageTable::Ensure(this);
    resize(kWidth, kHeight);
    InitControls();
    InstallMessageMap();
    // The page is published only after all its controls exist; g_pInputRefreshWnd is the target
    // that PostInputRefresh posts to.
    g_pInputPage = this;
    g_pInputRefreshWnd = this;
}

CInPutDlg::~CInPutDlg()
{
    // Nobody may call a page that is gone.
    if (g_pInputPage == this)
        g_pInputPage = nullptr;
}

// ---- geometry --------------------------------------------------------------------------------------

QRect CInPutDlg::InputSlot(int k)
{
    // Slots stack 27 dialog units apart from y 27, so slot 2 sits at y 81. The size comes from
    // bitmap 8100 rather than the 16x12 template, so the button matches its image.
    const QRect r = DluRect(23, 27 + 27 * k, 16, 12, kInputPageUnits);
    return QRect(r.topLeft(), Skins::NaturalSize(SkinType::Bitmap, 8100));
}

QRect CInPutDlg::GraphRect()
{
    return DluRect(170, 9, 771, 156, kInputPageUnits);
}

QWidget *CInPutDlg::Control(int id) const
{
    // Linear search of direct children by control id. Returns nullptr when no child matches, which
    // FocusField tolerates.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (GetCtrlId(w) == id)
            return w;
    return nullptr;
}

void CInPutDlg::InitControls()
{
    // The main-source menu: S/PDIF, Hi.Level, Phone, AUX1..3, OFF as items 174..180.
    m_menuSource = new QMenu(this);
    for (int k = 0; k < kModeSourceCount; ++k) {
        QAction *a = m_menuSource->addAction(QString());
        // Each action carries its command id in its data, and the lambda captures k, so triggering
        // calls SetMixerSource(k) directly. The texts stay empty here because OnMixerButton fills
        // them each time the menu opens.
        a->setData(ID_SOURCE_FIRST + k);
        connect(a, &QAction::triggered, this, [this, k] { SetMixerSource(k); });
    }

    // The strips must exist before ApplyEqModeLayout below, because that function moves and hides
    // their controls.
    InitBandStrips();

    m_btnGeqLabel = new CBitButton(this, IDC_GEQ_LABEL);
    m_btnGeqLabel->SetDisabledBitmaps(797, 796);
    m_btnGeqLabel->setEnabled(false);
    m_btnGeqLabel->move(DluRect(170, 194, 1, 1, kInputPageUnits).topLeft());
    // Starts in the PEQ layout with the GEQ label hidden; RefreshInput later applies the selected
    // input's own mode.
    ApplyEqModeLayout(0);

    m_btnSource = new CBitButton(this, IDC_SOURCE);
    m_btnSource->setFont(g_fontArial16Heavy);
    m_btnSource->SetBitmaps(722, 723, 723);
    m_btnSource->move(DluRect(38, 209, 1, 1, kInputPageUnits).topLeft());

    m_btnTitle = new CBitButton(this, IDC_TITLE);
    m_btnTitle->SetDisabledBitmaps(452, 452);
    m_btnTitle->setEnabled(false);
    m_btnTitle->move(DluRect(887, 405, 1, 1, kInputPageUnits).topLeft());

    for (int n = 0; n < kInputs; ++n) {
        auto *b = new CBitButton(this, IDC_INPUT + n);
        // Button n starts with bitmaps 8100+n, 8110+n and 8120+n, so input 3 uses 8103, 8113 and
        // 8123. SetInputButtonImages later replaces these according to language and alternate
        // mode.
        b->SetBitmaps(8100 + n, 8110 + n, 8120 + n, 8120 + n, 8120 + n, 8120 + n);
        b->move(InputSlot(n).topLeft());
        m_btnInput[std::size_t(n)] = b;
    }

    m_btnHiLevel1 = new CBitButton(this, IDC_HILEVEL_1WAY);
    m_btnHiLevel1->move(DluRect(38, 264, 1, 1, kInputPageUnits).topLeft());
    m_btnHiLevel2 = new CBitButton(this, IDC_HILEVEL_2WAY);
    m_btnHiLevel2->move(DluRect(38, 291, 1, 1, kInputPageUnits).topLeft());
    // Dialog-unit y positions of the three aux-mode buttons, in the order of ids
    // IDC_AUX_MODE+0..2.
    static constexpr int kAuxY[3] = {342, 368, 394};
    for (int m = 0; m < 3; ++m) {
        m_btnAuxMode[std::size_t(m)] = new CBitButton(this, IDC_AUX_MODE + m);
        m_btnAuxMode[std::size_t(m)]->move(DluRect(38, kAuxY[m], 1, 1, kInputPageUnits).topLeft());
    }

    m_btnAllBypass = new CBitButton(this, IDC_ALL_BYPASS);
    m_btnAllBypass->move(DluRect(891, 316, 1, 1, kInputPageUnits).topLeft());
    m_btnReset = new CBitButton(this, IDC_EQ_RESET);
    m_btnReset->move(DluRect(891, 339, 1, 1, kInputPageUnits).topLeft());
    m_btnEqMode = new CBitButton(this, IDC_EQ_MODE);
    m_btnEqMode->move(DluRect(891, 361, 1, 1, kInputPageUnits).topLeft());

    m_graph = new CCFStatic(this);
    // The graph gets a control id like the other children, so Control(IDC_GRAPH) finds it.
    SetCtrlId(m_graph, IDC_GRAPH);
    m_graph->setGeometry(GraphRect());
    m_graph->SetOwner(this);

    // The input-connector picture below the band strips; its clicks select inputs too.
    auto *picture = new CInMode_Dlg(this);
    // The CInMode_Dlg is passed twice because it serves both as the widget and as the
    // IInputConnectors interface.
    picture->InitDialog();
    AttachConnectorPicture(picture, picture);

    // Layout and language run last, once every button they touch exists. The aux, Hi-Level, reset,
    // bypass and EQ-mode buttons receive their bitmaps only in ApplyLanguageSkin.
    ApplyLayoutVariant();
    ApplyLanguageSkin();
}

void CInPutDlg::AttachConnectorPicture(QWidget *picture, IInputConnectors *connectors)
{
    // One picture at a time: the one it replaces goes.
    if (m_picture && m_picture != picture)
        m_picture->deleteLater();
    // Passing nullptr detaches the picture and clears m_connectors, so every later connector call
    // is skipped. Re-attaching the current picture does not delete it.
    m_picture = picture;
    m_connectors = picture ? connectors : nullptr;
    if (!picture)
        return;
    // Reparenting puts the picture under this page whichever parent it had before.
    picture->setParent(this);
    picture->move(kConnectorX, kConnectorY);
    picture->show();
    // Runs again so the new picture's S/PDIF and Phone buttons match the current layout plan.
    ApplyLayoutVariant();
    if (m_connectors) {
        m_connectors->ShowAuxButtons();
        m_connectors->CheckSelectedInput();
    }
}

void CInPutDlg::InstallMessageMap()
{
    CMessageTable &t = *m_table;
    // The control id is the low word of wParam, as for WM_COMMAND.
    t.On(WM_COMMAND, [this](WPARAM w, LPARAM) { return OnCommand(int(LOWORD(w))); });
    t.On(WM_INMODE_SELECT, [this](WPARAM, LPARAM l) {
        // Connector-picture clicks and external selections both carry the input number in lParam.
        OnInModeSelect(int(l));
        return LRESULT(0);
    });
    t.On(WM_INPUT_SELECT, [this](WPARAM, LPARAM l) {
        SelectInput(int(l));
        return LRESULT(0);
    });
    t.On(WM_INPUT_REFRESH, [this](WPARAM w, LPARAM l) { return OnInputRefresh(int(w), int(l)); });
    t.On(WM_CURVE_BAND_CHANGED, [this](WPARAM w, LPARAM l) {
        // The graph sends the band in wParam and the input in lParam. A report about any input
        // other than the selected one is ignored.
        if (int(l) == g_nSelInput.load())
            SelectBand(int(w));
        return LRESULT(0);
    });
    // Handled as a no-op so the message gets an answer.
    t.On(WM_CURVE_KILLFOCUS, [](WPARAM, LPARAM) { return LRESULT(0); });
    t.On(WM_CURVE_FOCUS_BAND, [this](WPARAM w, LPARAM l) {
        const int i = int(w);
        // The bounds check comes before m_editGain is indexed. The gain field (kind 2) is the one
        // highlighted and focused.
        if (int(l) == g_nSelInput.load() && i >= 0 && i < kBands) {
            HighlightLabel(i, true);
            HighlightEdit(i, 2, true);
            m_editGain[std::size_t(i)]->setFocus(Qt::OtherFocusReason);
        }
        return LRESULT(0);
    });
    // Both slider messages update the band; only the "changed" message moves keyboard focus back
    // to the highlighted edit.
    t.On(WM_SLIDER_POS_CHANGING, [this](WPARAM w, LPARAM) { return OnSliderPos(int(w), false); });
    t.On(WM_SLIDER_POS_CHANGED, [this](WPARAM w, LPARAM) { return OnSliderPos(int(w), true); });
    t.On(WM_NUMEDIT_KEY, [this](WPARAM w, LPARAM l) { return OnNumEditKey(int(w), int(l)); });
    t.On(WM_NUMEDIT_ENTER, [this](WPARAM w, LPARAM) { return OnNumEditEnter(int(w)); });
    t.On(WM_CTRL_MOUSEMOVE, [](WPARAM, LPARAM) { return LRESULT(0); });
}

LRESULT CInPutDlg::OnCommand(int id)
{
    // Ranges and single ids do not overlap, so the order only matters for speed. Whatever falls
    // through goes to OnEqCommand, whose result is ignored.
    if (id >= IDC_INPUT && id < IDC_INPUT + kInputs)
        OnInputButton(id - IDC_INPUT);
    else if (id >= IDC_AUX_MODE && id < IDC_AUX_MODE + 3)
        SetAuxMode(id - IDC_AUX_MODE);
    else if (id == IDC_HILEVEL_1WAY)
        SetHiLevelMode(0);
    else if (id == IDC_HILEVEL_2WAY)
        SetHiLevelMode(1);
    else if (id == IDC_SOURCE)
        OnMixerButton();
    else if (id >= ID_SOURCE_FIRST && id <= ID_SOURCE_LAST)
        SetMixerSource(id - ID_SOURCE_FIRST);
    else
        OnEqCommand(id);
    return 0;
}

// ---- binding and refresh -----------------------------------------------------------------------

void CInPutDlg::SetKTVData(CKTV_Data *root)
{
    m_root = root;
    // The graph starts on input 0 in music mode; RefreshInput later switches it to the selected
    // input.
    m_graph->SetData(root, CCFStatic::kDataMusic);
    m_graph->ShowMusicInput(0);
    m_graph->SetMode(CCFStatic::kModeMusic);
}

CMusic_InData *CInPutDlg::ShownInput() const
{
    // m_nStripInput, the input the strips were last loaded for, wins over the global selection. So
    // if the strips show input 2 while g_nSelInput is already 5, edits still land in input 2. The
    // result is null with no data bound or an invalid index.
    const int n = m_nStripInput >= 0 ? m_nStripInput : g_nSelInput.load();
    return m_root && ValidInput(n) ? m_root->GetMusicIn(n) : nullptr;
}

void CInPutDlg::RefreshInput()
{
    // A value the user is typing belongs to the input the strips show now: it is stored there
    // before the strips take another input's values, whoever changed the input meanwhile.
    CommitTypedBandValues();
    const int sel = g_nSelInput.load();
    // An invalid selection stores -1, and ShownInput then falls back to the equally invalid global
    // and returns null. In that case the strips keep their old values and only the title and
    // source button update.
    m_nStripInput = ValidInput(sel) ? sel : -1;
    CMusic_InData *in = ShownInput();
    if (in) {
        RefreshBypassAll();
        // Any nonzero EQ mode in the record is treated as 1, the GEQ layout.
        m_nEqMode = in->GetEqMode() ? 1 : 0;
        m_btnEqMode->SetCheck(m_nEqMode);
        ApplyEqModeLayout(m_nEqMode);
        // Only the visible strips are loaded here; SelectBand loads any band, including hidden
        // ones, when the graph reports it.
        for (int i = 0; i < kShownBands; ++i)
            LoadStrip(i, true);
    }
    // Highlights belonged to the previous input's strips, so they are dropped.
    ClearHighlights();
    ShowInputTitle();
    RefreshSourceButton();
    if (in) {
        m_graph->ShowMusicInput(g_nSelInput.load());
        m_graph->SetMode(CCFStatic::kModeMusic);
    }
    update();
}

void CInPutDlg::ShowInputTitle()
{
    // Clamping keeps the id within the title bitmaps. For example, English input 3 gives 455,
    // Chinese input 3 gives 462, and a selection of -1 gives 452.
    const int n = std::clamp(int(g_nSelInput.load()), 0, inchoice::kNone);
    const int id = (g_bChinese.load() ? 459 : 452) + n;
    m_btnTitle->SetDisabledBitmaps(id, id);
}

void CInPutDlg::ShowSelectedInput()
{
    // Each aux button is unchecked, then the group's button is checked. Buttons of inputs hidden
    // in the current group are hidden here but not shown again; callers that change the group show
    // the old group's hidden buttons first.
    ShowInputTitle();
    UncheckAuxModeButtons();
    if (m_connectors)
        m_connectors->ShowAuxButtons();
    const int group = g_nInputGroup.load();
    // A group outside 0..2 leaves every aux button unchecked.
    if (group >= 0 && group < 3)
        m_btnAuxMode[std::size_t(group)]->SetCheck(1);
    for (int n = 0; n < kInputs; ++n)
        if (inchoice::HiddenByAuxMode(group, n))
            m_btnInput[std::size_t(n)]->hide();
    if (m_connectors)
        m_connectors->CheckSelectedInput();
    // InputButton may return null for an out-of-range selection, in which case nothing is checked.
    if (CBitButton *b = InputButton(g_nSelInput.load()))
        b->SetCheck(1);
    RefreshInput();
}

void CInPutDlg::UncheckAuxModeButtons()
{
    for (CBitButton *b : m_btnAuxMode)
        b->SetCheck(0);
}

void CInPutDlg::UncheckInputButton(int input)
{
    if (CBitButton *b = InputButton(input))
        b->SetCheck(0);
}

void CInPutDlg::ApplyLayoutVariant()
{
    const inchoice::LayoutPlan plan = inchoice::PlanLayout(g_nInputLayout.load());
    // A plan that keeps the layout leaves every button where it is.
    if (plan.keep)
        return;
    for (int n = 0; n < kInputs; ++n) {
        CBitButton *b = m_btnInput[std::size_t(n)];
        const int slot = plan.slot[std::size_t(n)];
        // A negative slot hides the button; nothing here shows it again.
        if (slot < 0) {
            b->hide();
            continue;
        }
        b->move(InputSlot(slot).topLeft());
        b->update();
    }
    if (m_connectors) {
        // The connector picture's S/PDIF and Phone buttons follow whether those inputs received a
        // slot.
        m_connectors->ShowSpdifButton(plan.slot[inchoice::kSpdif] >= 0);
        m_connectors->ShowPhoneButton(plan.slot[inchoice::kPhone] >= 0);
    }
}

// ---- the input choices ---------------------------------------------------------------------------

void CInPutDlg::SendInputBlock()
{
    // Handlers call this only after writing the global input bytes (g_nInputSource,
    // g_nInputGroupByte, g_nInputOption).
    m_sync.QueueDeviceCommand(SYS_INPUT, 0);
}

void CInPutDlg::LeaveAltInputMode()
{
    // A no-op outside alternate mode. Otherwise it clears the flag, unchecks the source button,
    // queues SYS_VOLUME and re-enables the EQ controls.
    if (!g_bAltInputMode.load())
        return;
    g_bAltInputMode = 0;
    m_btnSource->SetCheck(0);
    m_sync.QueueDeviceCommand(SYS_VOLUME, 0);
    ApplyAltInputMode();
}

void CInPutDlg::PostInputRefresh()
{
    // The message is posted, not sent, and carries the alt flag and selection from before the
    // caller changes them. For example, in OnInputButton(4) with input 1 selected, OnInputRefresh
    // later receives 1. That differs from the new selection 4, so it unchecks button 1 and
    // redraws.
    if (g_pInputRefreshWnd)
        PostMessageTo(g_pInputRefreshWnd, WM_INPUT_REFRESH, WPARAM(g_bAltInputMode.load()),
                      LPARAM(g_nSelInput.load()));
    LeaveAltInputMode();
}

LRESULT CInPutDlg::OnInputRefresh(int altFlag, int input)
{
    // When alternate mode was on at posting time, the source button is unchecked and the controls
    // are re-evaluated against the current flag.
    if (altFlag) {
        m_btnSource->SetCheck(0);
        ApplyAltInputMode();
    }
    if (input == g_nSelInput.load())
        return 0;
    // Only input codes 0..inchoice::kNone are accepted.
    if (input < 0 || input > inchoice::kNone)
        return 0;
    UncheckInputButton(input);
    ShowSelectedInput();
    return 0;
}

void CInPutDlg::OnInputButton(int n)
{
    if (!ValidInput(n))
        return;
    PostInputRefresh();
    // Clicking the already selected input only posts the refresh and leaves alternate mode.
    if (n == g_nSelInput.load())
        return;
    UncheckInputButton(g_nSelInput.load());
    g_nSelInput = n;
    // Both the selection and the device byte are written before the input block is queued.
    g_nInputSource = static_cast<std::uint8_t>(n);
    ApplyInputSelection();
    LeaveAltInputMode();
    SendInputBlock();
    ShowSelectedInput();
}

void CInPutDlg::OnInModeSelect(int input)
{
    if (!ValidInput(input))
        return;
    PostInputRefresh();
    // Unlike OnInputButton, re-selecting the current input from the picture still sends the input
    // block and redraws.
    if (input != g_nSelInput.load())
        UncheckInputButton(g_nSelInput.load());
    g_nSelInput = input;
    g_nInputSource = static_cast<std::uint8_t>(input);
    ApplyInputSelection();
    SendInputBlock();
    ShowSelectedInput();
}

void CInPutDlg::SelectInput(int input)
{
    const int previous = g_nSelInput.load();
    // Only an input code (or none) may reach the input block.
    if (input == previous || input < 0 || input > inchoice::kNone)
        return;
    // The old button is unchecked only for a valid previous code, so a corrupt selection is never
    // overwritten here. The device is not told; only the globals and the display change.
    if (previous > inchoice::kNone || previous < 0)
        return;
    UncheckInputButton(previous);
    g_nSelInput = input;
    g_nInputSource = static_cast<std::uint8_t>(input);
    ShowSelectedInput();
}

void CInPutDlg::SetInputAndGroup(int mode, int input)
{
    // A mode or an input the device does not know never reaches the input block.
    if (mode < 0 || mode > 2 || !ValidInput(input) || inchoice::HiddenByAuxMode(mode, input))
        return;
    const int previous = g_nInputGroup.load();
    // On a group change, buttons hidden by the old group are shown again before ShowSelectedInput
    // hides those of the new group.
    if (mode != previous)
        for (int n = 0; n < kInputs; ++n)
            if (inchoice::HiddenByAuxMode(previous, n))
                m_btnInput[std::size_t(n)]->show();
    UncheckInputButton(g_nSelInput.load());
    g_nInputGroup = mode;
    g_nSelInput = input;
    g_nInputGroupByte = static_cast<std::uint8_t>(mode);
    g_nInputSource = static_cast<std::uint8_t>(input);
    SendInputBlock();
    ShowSelectedInput();
}

void CInPutDlg::SetAuxMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    PostInputRefresh();
    const int previous = g_nInputGroup.load();
    if (mode == previous)
        return;
    // Buttons hidden by the old group come back first; the new group's hidden ones are hidden
    // again in ShowSelectedInput.
    for (int n = 0; n < kInputs; ++n)
        if (inchoice::HiddenByAuxMode(previous, n))
            m_btnInput[std::size_t(n)]->show();
    g_nInputGroup = mode;
    UncheckAuxModeButtons();
    // InputAfterAuxMode picks the input that stays selected in the new group.
    const int input = inchoice::InputAfterAuxMode(mode, g_nSelInput.load());
    UncheckInputButton(g_nSelInput.load());
    g_nSelInput = input;
    g_nInputGroupByte = static_cast<std::uint8_t>(mode);
    g_nInputSource = static_cast<std::uint8_t>(input);
    ApplyInputSelection();
    SendInputBlock();
    ShowSelectedInput();
}

void CInPutDlg::SetHiLevelMode(int mode)
{
    // No-op when unchanged. Mode 0 checks the 1-way button and 1 checks the 2-way button; any
    // other value unchecks both but is still stored and sent.
    if (g_nInputOption.load() == mode)
        return;
    m_btnHiLevel1->SetCheck(mode == 0 ? 1 : 0);
    m_btnHiLevel2->SetCheck(mode == 1 ? 1 : 0);
    g_nInputOption = static_cast<std::uint8_t>(mode);
    SendInputBlock();
}

void CInPutDlg::ResetModeControls()
{
    ShowSourceImages();
    m_btnHiLevel1->SetCheck(0);
    m_btnHiLevel2->SetCheck(0);
    // Checks the Hi-Level button matching the stored option when one exists.
    HiLevelButton(g_nInputOption.load()) ? HiLevelButton(g_nInputOption.load())->SetCheck(1) : void();
    ApplyLayoutVariant();
    // Shows every input button the current group would hide.
    for (int n = 0; n < kInputs; ++n)
        if (inchoice::HiddenByAuxMode(g_nInputGroup.load(), n))
            m_btnInput[std::size_t(n)]->show();
    UncheckInputButton(g_nSelInput.load());
    RefreshSourceButton();
}

// ---- main source ---------------------------------------------------------------------------------

void CInPutDlg::ShowSourceImages()
{
    const int s = MainSource();
    // Images follow the main source. For example, with source 2 English uses 3122, 3132 and 3132,
    // and Chinese uses 3102, 3112 and 3112.
    if (g_bChinese.load())
        m_btnSource->SetBitmaps(3100 + s, 3110 + s, 3110 + s);
    else
        m_btnSource->SetBitmaps(3120 + s, 3130 + s, 3130 + s);
}

void CInPutDlg::RefreshSourceButton()
{
    ShowSourceImages();
    // Also re-checks the Hi-Level button that matches the stored option.
    if (CBitButton *b = HiLevelButton(g_nInputOption.load()))
        b->SetCheck(1);
}

void CInPutDlg::ApplyInputSelection()
{
    // The source images are redrawn only when the table's Select returns false.
    if (!g_ModeItemTable.Select(g_nSelInput.load(), g_nInputGroup.load()))
        ShowSourceImages();
}

void CInPutDlg::ShowDeviceInput()
{
    // Leaves only the selected input's button checked, then redraws everything from the globals.
    for (int n = 0; n < kInputs; ++n)
        if (n != g_nSelInput.load())
            UncheckInputButton(n);
    ShowSelectedInput();
}

bool CInPutDlg::SourceItemEnabled(int k)
{
    // Item k is enabled when the current row of the mode table has a nonzero entry for it.
    // Out-of-range k gives false.
    return k >= 0 && k < kModeSourceCount && g_ModeItemTable.currentRow[k] != 0;
}

void CInPutDlg::OnMixerButton()
{
    static constexpr StrId kNames[kModeSourceCount] = {StrId::InSourceSpdif, StrId::InSourceHiLevel,
                                                       StrId::InSourcePhone, StrId::InSourceAux1,
                                                       StrId::InSourceAux2,  StrId::InSourceAux3,
                                                       StrId::InSourceOff};
    const QList<QAction *> items = m_menuSource->actions();
    // Texts and enabled states are set on every opening, so language and table changes show. The
    // loop is bounded by both counts.
    for (int k = 0; k < kModeSourceCount && k < items.size(); ++k) {
        items[k]->setText(QTr(kNames[k]));
        items[k]->setEnabled(SourceItemEnabled(k));
    }
    const QRect r = m_btnSource->geometry();
    // bottom()+1 is the first row below the button, so the menu opens two pixels under it.
    PopupMenuAt(m_menuSource, this, QPoint(r.left(), r.bottom() + 1 + 2));
}

void CInPutDlg::SetMixerSource(int source)
{
    // Re-selecting the current source changes nothing and sends nothing.
    if (source < 0 || source >= kModeSourceCount || source == g_ModeItemTable.mainSource)
        return;
    g_ModeItemTable.mainSource = source;
    RefreshSourceButton();
    SendInputBlock();
}

// ---- alternate input mode ------------------------------------------------------------------------

void CInPutDlg::SetInputButtonImages()
{
    const bool alt = g_bAltInputMode.load() != 0;
    const bool cn = g_bChinese.load() != 0;
    for (int n = 0; n < kInputs; ++n) {
        const int base = cn ? 8130 : 8100;
        // For example, English input 4 uses 8104, 8114 and 8124 and is checked as 8124, or as 8214
        // in alternate mode. Chinese input 4 uses 8134, 8144 and 8154 and is checked as 8154, or
        // as 8204 in alternate mode.
        const int checked = alt ? (cn ? 8200 : 8210) + n : base + 20 + n;
        m_btnInput[std::size_t(n)]->SetBitmaps(base + n, base + 10 + n, base + 20 + n, checked, checked, checked);
    }
}

void CInPutDlg::ApplyAltInputMode()
{
    const bool alt = g_bAltInputMode.load() != 0;
    // In alternate mode every EQ control of all kBands strips is disabled, including the hidden
    // strips, along with the three action buttons.
    for (CBitButton *b : {m_btnAllBypass, m_btnEqMode, m_btnReset})
        b->setEnabled(!alt);
    for (int i = 0; i < kBands; ++i) {
        m_editFreq[std::size_t(i)]->setEnabled(!alt);
        m_editQ[std::size_t(i)]->setEnabled(!alt);
        m_editGain[std::size_t(i)]->setEnabled(!alt);
        m_slider[std::size_t(i)]->Enable(!alt);
        m_btnWork[std::size_t(i)]->setEnabled(!alt);
    }
    SetInputButtonImages();
    if (alt)
        ClearHighlights();
    // The graph's selection is reset with 0 in alternate mode and 1 otherwise.
    m_graph->ResetSelection(alt ? 0 : 1);
}

// ---- language and painting -----------------------------------------------------------------------

void CInPutDlg::ApplyLanguageSkin()
{
    const bool cn = g_bChinese.load() != 0;
    if (cn) {
        m_btnReset->SetBitmaps(7004, 7003, 7003, 7004, 7003, 7003);
        m_btnReset->SetDisabledBitmaps(7012, 7013);
        m_btnAllBypass->SetBitmaps(7000, 7005, 7005, 7002, 7001, 7001);
        m_btnAllBypass->SetDisabledBitmaps(7010, 7011);
        m_btnEqMode->SetBitmaps(744, 747, 747, 746, 745, 745);
        m_btnEqMode->SetDisabledBitmaps(753, 755);
    } else {
        m_btnReset->SetBitmaps(359, 360, 360, 359, 360, 360);
        m_btnReset->SetDisabledBitmaps(7022, 7023);
        m_btnAllBypass->SetBitmaps(8820, 8821, 8821, 8822, 8823, 8823);
        m_btnAllBypass->SetDisabledBitmaps(7020, 7021);
        m_btnEqMode->SetBitmaps(740, 743, 743, 742, 741, 741);
        m_btnEqMode->SetDisabledBitmaps(749, 751);
    }
    for (int m = 0; m < 3; ++m) {
        // Each aux button takes three consecutive ids; English m=1 gives 682, 683 and 684.
        const int base = (cn ? 4420 : 679) + 3 * m;
        m_btnAuxMode[std::size_t(m)]->SetBitmaps(base, base + 1, base + 2, base + 2, base + 2, base + 2);
    }
    const int hi = cn ? 3140 : 3150;
    // Hi-Level 1-way uses ids hi..hi+2 and 2-way uses hi+3..hi+5.
    m_btnHiLevel1->SetBitmaps(hi, hi + 1, hi + 2, hi + 2, hi + 2, hi + 2);
    m_btnHiLevel2->SetBitmaps(hi + 3, hi + 4, hi + 5, hi + 5, hi + 5, hi + 5);
    SetInputButtonImages();
    ShowSourceImages();
    // The GEQ label's check state selects its language image.
    m_btnGeqLabel->SetCheck(cn ? 1 : 0);
    ShowInputTitle();
    if (m_connectors)
        m_connectors->RedrawButtons();
    update();
}

void CInPutDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The fill covers any area the background bitmap leaves uncovered, which matters because Qt
    // does not erase the background first.
    p.fillRect(rect(), QColor(Skins::Palette::Background));
    Skins::Blit(p, QPoint(0, 0), SkinType::Bitmap, g_bChinese.load() ? 389 : 383);
}

void CInPutDlg::changeEvent(QEvent *e)
{
    // ApplyLanguageSkin is skipped while m_btnEqMode is still null, that is, before the buttons
    // exist.
    if (e->type() == QEvent::LanguageChange && m_btnEqMode)
        ApplyLanguageSkin();
    QWidget::changeEvent(e);
}
