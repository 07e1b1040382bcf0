/*
 * A modal Qt dialog for system settings: the mixer's high-level values, the music-input options,
 * the module's network address and port, each output's limiter and the curve-display switch. The
 * constructor builds every widget through MakeControls; InitDialog, run by DoModal, sets the
 * ranges, list columns, skins and values from the globals and publishes the dialog in
 * g_pAdvSetingDlg, which the destructor clears. Edits and buttons report through WM_COMMAND to
 * OnCommand. OnCommand writes a changed value into its global and marks a system block pending on
 * IDeviceSync, or, for limiter fields, writes into the selected output's record. The list's
 * selected row picks m_pOut from m_pRoot, and the rows linked to it through g_LinkGroups are
 * marked. Backgrounds and button skins are painted by code and registered once under the numeric
 * ids the buttons use.
 */
#include "panels/input/Adv_Seting.h"

#include "controls/BitButton.h"
#include "controls/ConsoleStyle.h"
#include "controls/CtrlMessages.h"
#include "controls/DisplayDlg.h"
#include "controls/FontStatic.h"
#include "controls/ListCtrlCl.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/ModeItemTable.h"
#include "model/SpeakerType.h"
#include "panels/output/COM_EXT_LIMStatic.h"
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Language.h"
#include "platform/qt/MenuPlace.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"
#include "protocol/CommandFrame.h"
#include "res/Skins.h"
#include "services/Services.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace {

// Accent of the checked curve switch's skin.
constexpr QRgb Green = 0xFF33C800;
// Red marks a linked row's link cell; grey restores it.
constexpr COLORREF kLinkCell = RGB(255, 0, 0), kPlainCell = RGB(128, 128, 128);
// The limiter release is kept in the record as milliseconds − 50 (the encoding the dynamics
// dialog and the device use); the field shows milliseconds 50..5000.
constexpr int kReleaseBase = 50;

// The numeric fields: edit, step control.
struct FieldIds {
    int edit, spin;
};
// Index k pairs m_edits[k] with m_spins[k]. Edit and Spin search this table, so an id missing from
// it gives nullptr.
constexpr std::array<FieldIds, 9> kFieldIds{{
    {CAdv_Seting::IDC_THRESHOLD, CAdv_Seting::IDC_THRESHOLD_SPIN},
    {CAdv_Seting::IDC_ATTEN, CAdv_Seting::IDC_ATTEN_SPIN},
    {CAdv_Seting::IDC_RELEASE, CAdv_Seting::IDC_RELEASE_SPIN},
    {CAdv_Seting::IDC_GROUP_DELAY, CAdv_Seting::IDC_GROUP_DELAY_SPIN},
    {CAdv_Seting::IDC_NOISE, CAdv_Seting::IDC_NOISE_SPIN},
    {CAdv_Seting::IDC_LIM_THRESHOLD, CAdv_Seting::IDC_LIM_THRESHOLD_SPIN},
    {CAdv_Seting::IDC_LIM_LEVEL, CAdv_Seting::IDC_LIM_LEVEL_SPIN},
    {CAdv_Seting::IDC_LIM_ATTACK, CAdv_Seting::IDC_LIM_ATTACK_SPIN},
    {CAdv_Seting::IDC_LIM_RELEASE, CAdv_Seting::IDC_LIM_RELEASE_SPIN},
}};

// ---- layout (pixels of the 660 x 334 client area) ----------------------------------------------

constexpr int kEditX = 128, kEditW = 60, kEditH = 20;
// A group's frame and the string id of its title.
struct Box {
    QRect frame;
    StrId title;
};
const Box kMixer{QRect(8, 8, 196, 124), StrId::AdvMixer};
const Box kInput{QRect(8, 138, 196, 76), StrId::AdvInputOption};
const Box kNetwork{QRect(8, 220, 196, 106), StrId::AdvNetwork};
const Box kLimit{QRect(212, 8, 480, 240), StrId::AdvOutputLimit};
const Box kCurveBox{QRect(212, 254, 400, 72), StrId::AdvEqCurve};

// Rows start 26 px below the frame top, under the 20 px title bar, and are 24 px apart: mixer row
// 3 is at 8 + 26 + 72 = 106.
int RowY(const Box &b, int row)
{
    return b.frame.top() + 26 + row * 24;
}

// Every group edit shares x = 128 whatever the box; the box sets only the row's y.
QRect EditRect(const Box &b, int row)
{
    return QRect(kEditX, RowY(b, row), kEditW, kEditH);
}

// Limiter fields: four columns under the list and the curve.
QRect LimitEditRect(int k)
{
    // Columns are 116 px apart, starting 12 px inside the limiter frame and 26 px above its
    // bottom. For k = 2 the edit sits at x = 212 + 12 + 232 = 456, y = 247 − 26 = 221.
    return QRect(kLimit.frame.left() + 12 + k * 116, kLimit.frame.bottom() - 26, 106, kEditH);
}

// ---- skins -------------------------------------------------------------------------------------

QFont CaptionFont(bool chinese, int px, bool bold)
{
    // The size goes to MakeFont negated and is at least 12. Weight 700 applies only to bold
    // English text; Chinese text is always weight 400.
    return MakeFont(chinese ? QStringLiteral("SimSun") : QStringLiteral("Arial"), -std::max(px, 12),
                    chinese ? 400 : (bold ? 700 : 400));
}

void Caption(QPainter &p, const QRect &r, StrId id, bool chinese, int align = Qt::AlignVCenter | Qt::AlignLeft,
             QRgb colour = Skins::Palette::TextDim, bool bold = false)
{
    p.setFont(CaptionFont(chinese, 12, bold));
    p.setPen(QColor::fromRgb(colour));
    // The text comes from Tr in the language chosen by chinese and is decoded as UTF-8.
    p.drawText(r, align, QString::fromUtf8(Tr(id, chinese)));
}

// A recessed frame, a 20 px caption bar inset by 1 px, and the bold title 8 px in.
void Group(QPainter &p, const Box &b, bool chinese)
{
    const QRect &r = b.frame;
    Skins::PaintRecessed(p, r);
    const QRect title(r.left() + 1, r.top() + 1, r.width() - 2, 20);
    Skins::PaintCaptionBar(p, title);
    Caption(p, title.adjusted(8, 0, -4, 0), b.title, chinese, Qt::AlignVCenter | Qt::AlignLeft,
            Skins::Palette::Text, true);
}

// A dark well 1 px larger than the edit on each side, with a light outline; the edit widget lies
// on top of it.
void Field(QPainter &p, const QRect &edit)
{
    const QRect f = edit.adjusted(-1, -1, 1, 1);
    p.fillRect(f, QColor(0x0e, 0x10, 0x13));
    p.setPen(QColor::fromRgb(Skins::Palette::PanelLight));
    p.drawRect(f.adjusted(0, 0, -1, -1));
}

void RowLabel(QPainter &p, const Box &b, int row, StrId id, bool chinese)
{
    Caption(p, QRect(b.frame.left() + 8, RowY(b, row), kEditX - b.frame.left() - 10, kEditH), id, chinese);
}

// Painted into the registered background bitmap, so labels and field wells are baked in. Moving an
// edit in MakeControls needs the matching change here; both use RowY, EditRect and LimitEditRect.
void PaintBackground(QPainter &p, const QRect &r, bool chinese)
{
    Skins::Paint(p, r, SkinSpec{SkinStyle::Panel, SkinState::Normal, r.size(), "", "", 0}, chinese);
    for (const Box *b : {&kMixer, &kInput, &kNetwork, &kLimit, &kCurveBox})
        Group(p, *b, chinese);
    RowLabel(p, kMixer, 0, StrId::AdvMainSource, chinese);
    RowLabel(p, kMixer, 1, StrId::HiLevelThreshold, chinese);
    RowLabel(p, kMixer, 2, StrId::HiLevelAttenuation, chinese);
    RowLabel(p, kMixer, 3, StrId::HiLevelRelease, chinese);
    RowLabel(p, kInput, 0, StrId::AdvMusicGroupDelay, chinese);
    RowLabel(p, kInput, 1, StrId::AdvNoiseThreshold, chinese);
    RowLabel(p, kNetwork, 0, StrId::AdvAddress, chinese);
    RowLabel(p, kNetwork, 1, StrId::AdvPort, chinese);
    // Mixer row 0 gets no well because the source button sits there, and network row 0 gets none
    // because the address edit is styled itself.
    for (int row = 1; row <= 3; ++row)
        Field(p, EditRect(kMixer, row));
    for (int row = 0; row <= 1; ++row)
        Field(p, EditRect(kInput, row));
    Field(p, EditRect(kNetwork, 1));
    // Label order follows the LimitEditRect columns that MakeControls uses: attack, release,
    // threshold, level.
    const StrId limitLabels[4] = {StrId::AdvLimitAttack, StrId::AdvLimitRelease, StrId::AdvLimitDbu,
                                  StrId::AdvLimitLevel};
    for (int k = 0; k < 4; ++k) {
        const QRect e = LimitEditRect(k);
        Caption(p, QRect(e.left(), e.top() - 18, e.width(), 16), limitLabels[k], chinese,
                Qt::AlignLeft | Qt::AlignVCenter);
        Field(p, e);
    }
}

// Both language texts go into the spec, so one registration serves either language; the accent
// defaults to 0.
SkinSpec Words(SkinStyle style, SkinState state, QSize size, StrId id, QRgb accent = 0)
{
    return SkinSpec{style, state, size, Tr(id, false), Tr(id, true), accent};
}

// The main source's name on the source button, for sources 0..6.
StrId SourceName(int s)
{
    static constexpr StrId kNames[7] = {StrId::AdvSourceSpdif, StrId::AdvSourceHiLevel, StrId::AdvSourcePhone,
                                        StrId::AdvSourceOff,   StrId::AdvSourceOff,     StrId::AdvSourceOff,
                                        StrId::AdvSourceOff};
    // Sources 3..6 all map to the off name here, and RegisterSkins shows AUX names for 3..5. An
    // out-of-range s is clamped, so 9 reads as 6.
    return kNames[std::clamp(s, 0, 6)];
}

const char *const kAuxNames[3] = {"AUX1", "AUX2", "AUX3"};

}  // namespace

void CAdv_Seting::RegisterSkins()
{
    // A function-static flag, so only the first dialog registers and later constructions return at
    // once.
    static bool done = false;
    if (done)
        return;
    done = true;
    using S = SkinStyle;
    using St = SkinState;
    Skins::RegisterPainter(SkinType::Bitmap, kBackgroundCn, QSize(kWidth, kHeight),
                           [](QPainter &p, const QRect &r, bool) { PaintBackground(p, r, true); });
    Skins::RegisterPainter(SkinType::Bitmap, kBackgroundEn, QSize(kWidth, kHeight),
                           [](QPainter &p, const QRect &r, bool) { PaintBackground(p, r, false); });
    const QSize button(64, 22);
    // Apply: Chinese 7204..7207, English 7200..7203; Load Default: 7214..7217, 7210..7213.
    for (int base : {7200, 7204}) {
        Skins::Register(SkinType::Bitmap, base, Words(S::Button, St::Normal, button, StrId::AdvApply));
        Skins::Register(SkinType::Bitmap, base + 1, Words(S::Button, St::Hover, button, StrId::AdvApply));
        Skins::Register(SkinType::Bitmap, base + 2, Words(S::Button, St::Pressed, button, StrId::AdvApply));
        Skins::Register(SkinType::Bitmap, base + 3, Words(S::Button, St::Disabled, button, StrId::AdvApply));
    }
    for (int base : {7210, 7214}) {
        Skins::Register(SkinType::Bitmap, base, Words(S::Button, St::Normal, QSize(86, 22), StrId::AdvLoadDefault));
        Skins::Register(SkinType::Bitmap, base + 1, Words(S::Button, St::Hover, QSize(86, 22), StrId::AdvLoadDefault));
        Skins::Register(SkinType::Bitmap, base + 2,
                        Words(S::Button, St::Pressed, QSize(86, 22), StrId::AdvLoadDefault));
        Skins::Register(SkinType::Bitmap, base + 3,
                        Words(S::Button, St::Disabled, QSize(86, 22), StrId::AdvLoadDefault));
    }
    // Quit: English 790 normal, 791 down, 792 hover; Chinese 793, 794, 795.
    for (int base : {790, 793}) {
        Skins::Register(SkinType::Bitmap, base, Words(S::Button, St::Normal, button, StrId::AdvQuit));
        Skins::Register(SkinType::Bitmap, base + 1, Words(S::Button, St::Pressed, button, StrId::AdvQuit));
        Skins::Register(SkinType::Bitmap, base + 2, Words(S::Button, St::Hover, button, StrId::AdvQuit));
    }
    // The curve-display switch: a radio mark with its words, plain (704, 706) or marked (705, 707).
    for (int base : {704, 706}) {
        Skins::Register(SkinType::Bitmap, base, Words(S::Toggle, St::Normal, QSize(190, 22), StrId::AdvAuxDisplay));
        Skins::Register(SkinType::Bitmap, base + 1,
                        Words(S::Toggle, St::Checked, QSize(190, 22), StrId::AdvAuxDisplay, Green));
    }
    // The source button: the source's name; Chinese 3200 + s (hover 3210 + s), English 3220 + s
    // (hover 3230 + s).
    for (int s = 0; s < 7; ++s) {
        // Sources 3..5 show AUX1..AUX3 in both languages; s = 4 gives AUX2.
        const bool aux = s >= 3 && s <= 5;
        const char *en = aux ? kAuxNames[s - 3] : Tr(SourceName(s), false);
        const char *cn = aux ? kAuxNames[s - 3] : Tr(SourceName(s), true);
        for (int base : {3200, 3220}) {
            // base + s is the normal skin and base + 10 + s the hover skin: English source 2 is
            // 3222 and 3232, which SetSourceSkin picks.
            Skins::Register(SkinType::Bitmap, base + s, SkinSpec{S::Button, St::Normal, QSize(80, 22), en, cn, 0});
            Skins::Register(SkinType::Bitmap, base + 10 + s, SkinSpec{S::Button, St::Hover, QSize(80, 22), en, cn, 0});
        }
    }
}

CAdv_Seting::CAdv_Seting(IDeviceSync &sync, CPageRegistry &pages, IMessageBoxService &boxes, QWidget *parent)
    : QDialog(parent), m_sync(sync), m_pages(pages), m_boxes(boxes)
{
    // The widgets are all built here, but ranges and values wait for InitDialog.
    InitQtGlobals();
    RegisterSkins();
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(MakePointFont(QStringLiteral("Arial"), 80));
    ApplyConsoleDialogStyle(this);
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::ClickFocus);
    MakeControls();
    // The transfer popup of the module's reset keeps this dialog disabled while it shows.
    CDisplayDlg::SetAdvancedDlgLookup([] { return dynamic_cast<QWidget *>(g_pAdvSetingDlg); });

    auto *table = CMessageTable::Ensure(this);
    // WM_COMMAND carries the control id in its low word, which OnCommand switches on.
    table->On(WM_COMMAND, [this](WPARAM w, LPARAM) {
        OnCommand(int(LOWORD(w)));
        return LRESULT(0);
    });
    table->On(WM_NUMEDIT_KEY, [this](WPARAM w, LPARAM l) {
        OnNavigationKey(int(w), int(l));
        return LRESULT(0);
    });
    // Slider position messages are answered with 1 and otherwise ignored.
    table->On(WM_SLIDER_POS_CHANGED, [](WPARAM, LPARAM) { return LRESULT(1); });
    table->On(WM_SLIDER_POS_CHANGING, [](WPARAM, LPARAM) { return LRESULT(1); });
}

CAdv_Seting::~CAdv_Seting()
{
    // The view calls the dialog through the global only while it exists.
    if (g_pAdvSetingDlg == this)
        g_pAdvSetingDlg = nullptr;
}

void CAdv_Seting::MakeControls()
{
    // The spins are hidden and serve only as value holders buddied to their edits; OnCommand reads
    // each value back through the spin's GetPos.
    for (std::size_t k = 0; k < kFieldIds.size(); ++k) {
        auto *edit = new CNumEdit(this);
        SetCtrlId(edit, kFieldIds[k].edit);
        auto *spin = new CNumSpin(this);
        SetCtrlId(spin, kFieldIds[k].spin);
        spin->hide();
        spin->SetBuddy(edit);
        m_edits[k] = edit;
        m_spins[k] = spin;
    }
    Edit(IDC_THRESHOLD)->setGeometry(EditRect(kMixer, 1));
    Edit(IDC_ATTEN)->setGeometry(EditRect(kMixer, 2));
    Edit(IDC_RELEASE)->setGeometry(EditRect(kMixer, 3));
    Edit(IDC_GROUP_DELAY)->setGeometry(EditRect(kInput, 0));
    Edit(IDC_NOISE)->setGeometry(EditRect(kInput, 1));
    Edit(IDC_LIM_ATTACK)->setGeometry(LimitEditRect(0));
    Edit(IDC_LIM_RELEASE)->setGeometry(LimitEditRect(1));
    Edit(IDC_LIM_THRESHOLD)->setGeometry(LimitEditRect(2));
    Edit(IDC_LIM_LEVEL)->setGeometry(LimitEditRect(3));

    m_btnSource = new CBitButton(this, IDC_SOURCE);
    // The source button sits 22 px left of the edit column on mixer row 0, 1 px up.
    m_btnSource->move(kEditX - 22, RowY(kMixer, 0) - 1);

    // The module's IPv4 address: four numbers 0..255 with dots; the port: digits only.
    m_editAddress = new QLineEdit(this);
    SetCtrlId(m_editAddress, IDC_ADDRESS);
    RouteEditMenu(m_editAddress);
    m_editAddress->setGeometry(QRect(kEditX - 40, RowY(kNetwork, 0), kEditW + 40, kEditH));
    // Fifteen characters fit 255.255.255.255. The validator admits only digits and dots; the full
    // check is IsIpv4Address in OnApply.
    m_editAddress->setMaxLength(15);
    m_editAddress->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")),
                                                                m_editAddress));
    connect(m_editAddress, &QLineEdit::textEdited, this, [this] { OnAddressEdited(); });
    m_editPort = new QLineEdit(this);
    SetCtrlId(m_editPort, IDC_PORT);
    RouteEditMenu(m_editPort);
    m_editPort->setGeometry(EditRect(kNetwork, 1));
    m_editPort->setMaxLength(5);
    m_editPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_editPort));
    connect(m_editPort, &QLineEdit::textEdited, this, [this] { OnPortEdited(); });
    // The filter catches the port's focus loss, and Enter, Tab and Escape in both line edits.
    m_editPort->installEventFilter(this);
    m_editAddress->installEventFilter(this);
    for (QLineEdit *e : {m_editAddress, m_editPort}) {
        e->setFont(g_fontArial14);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: #0e1013; color: #e4e8ee; border: 1px solid #343943; }"));
    }

    m_btnLoadDefault = new CBitButton(this, IDC_LOAD_DEFAULT);
    m_btnLoadDefault->move(kNetwork.frame.left() + 6, kNetwork.frame.bottom() - 30);
    m_btnApply = new CBitButton(this, IDC_APPLY);
    m_btnApply->move(kNetwork.frame.right() - 70, kNetwork.frame.bottom() - 30);
    m_btnQuit = new CBitButton(this, IDC_QUIT);
    m_btnQuit->move(kLimit.frame.right() - 64, kCurveBox.frame.bottom() - 22);
    m_btnCurveSwitch = new CBitButton(this, IDC_CURVE_SWITCH);
    m_btnCurveSwitch->move(kCurveBox.frame.left() + 8, kCurveBox.frame.top() + 26);

    m_description = new CFontStatic(this, IDC_DESCRIPTION);
    m_description->setGeometry(kCurveBox.frame.left() + 8, kCurveBox.frame.top() + 46, kCurveBox.frame.width() - 16, 24);
    m_description->hide();  // hidden by its template

    m_list = new CListCtrlCl(this);
    SetCtrlId(m_list, IDC_LIST);
    // The height fits eight 18 px rows plus a 24 px header; the curve beside it uses the same
    // height.
    m_list->setGeometry(kLimit.frame.left() + 8, kLimit.frame.top() + 26, 218, 8 * 18 + 24);
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { OnListClick(row); });

    m_curve = new CCOM_EXT_LIMStatic(this, IDC_CURVE);
    m_curve->setGeometry(kLimit.frame.left() + 234, kLimit.frame.top() + 26, kLimit.frame.width() - 242, 8 * 18 + 24);

    m_menu = new QMenu(this);
    // Each action passes its own index s to OnSourcePicked, and its data holds kMenuFirst + s.
    for (int s = 0; s < kModeSourceCount; ++s) {
        QAction *a = m_menu->addAction(QString());
        a->setData(kMenuFirst + s);
        connect(a, &QAction::triggered, this, [this, s] { OnSourcePicked(s); });
    }
}

// scale, offset, type and unit go to the edit's display; min and max go to the spin's range.
void CAdv_Seting::SetupEdit(int editId, int spinId, int min, int max, double scale, double offset, int type,
                            const char *unit, int maxChars)
{
    CNumEdit *edit = Edit(editId);
    CNumSpin *spin = Spin(spinId);
    edit->SetScale(scale);
    edit->SetOffset(offset);
    edit->SetType(type, QString::fromLatin1(unit));
    spin->SetRange(min, max);
    edit->setMaxLength(maxChars);
    edit->setFont(g_fontArial14);
}

void CAdv_Seting::InitDialog()
{
    // Set here, when the dialog is about to be shown, not in the constructor.
    g_pAdvSetingDlg = this;
    SetupEdit(IDC_THRESHOLD, IDC_THRESHOLD_SPIN, 0, 120, 1.0, 120, 26, "", 8);
    SetupEdit(IDC_ATTEN, IDC_ATTEN_SPIN, 0, 120, 1.0, 120, 26, "dB", 8);
    SetupEdit(IDC_RELEASE, IDC_RELEASE_SPIN, 2, 30, 1.0, 1.0, 20, "s", 6);
    SetupEdit(IDC_GROUP_DELAY, IDC_GROUP_DELAY_SPIN, 0, 100, 0.01, 100, 14, "s", 6);
    SetupEdit(IDC_NOISE, IDC_NOISE_SPIN, 0, 100, 1.0, 120, 23, "dBu", 8);
    // The limiter of the selected output.
    SetupEdit(IDC_LIM_ATTACK, IDC_LIM_ATTACK_SPIN, 0, 206, 1.0, 0, 5, "", 7);
    // Milliseconds on screen; the record stores the value less kReleaseBase, so 50 ms is stored as
    // 0 and 5000 ms as 4950.
    SetupEdit(IDC_LIM_RELEASE, IDC_LIM_RELEASE_SPIN, 50, 5000, 1.0, 0, 6, "ms", 7);
    // Threshold and level share range, scale and offset because both edit the one record value;
    // see OnLimitThreshold.
    SetupEdit(IDC_LIM_THRESHOLD, IDC_LIM_THRESHOLD_SPIN, 0, 420, 0.1, 30, 30, "", 7);
    SetupEdit(IDC_LIM_LEVEL, IDC_LIM_LEVEL_SPIN, 0, 420, 0.1, 30, 32, "", 12);
    m_curve->CalcLayout();
    m_curve->SetMode(CCOM_EXT_LIMStatic::kModeLimiter);
    m_curve->SetLinkedControls(Spin(IDC_LIM_THRESHOLD_SPIN), Edit(IDC_LIM_THRESHOLD));
    m_curve->SetLinkedControls2(Spin(IDC_LIM_LEVEL_SPIN), Edit(IDC_LIM_LEVEL));
    // m_pRoot is passed as it stands; SelectRow reads outputs from it only when it is not null.
    m_curve->SetChannelArray(m_pRoot);

    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    m_list->SetRowHeight(18);
    m_list->SetBkColor(RGB(128, 128, 128));
    m_list->SetTextColorAll(RGB(255, 255, 255));
    // Cleared before four columns are added: channel, map, edit mark and link mark, 56, 88, 36 and
    // 34 px wide.
    m_list->setColumnCount(0);
    const int widths[4] = {56, 88, 36, 34};
    for (int c = 0; c < 4; ++c)
        m_list->InsertColumn(c, QStringLiteral(" "), LVCFMT_CENTER, widths[c]);
    for (int i = 0; i < 8; ++i)
        m_list->InsertItem(i, QStringLiteral("CH%1").arg(i + 1));

    EnableDeviceButton(g_bDeviceOnline.load() != 0);
    ApplyTexts();
    m_description->SetFontSize(15);
    // A negative row selects row 0 without clearing earlier marks.
    SelectRow(-1);
    ApplySkins();
    SetSourceSkin();
    FillSpeakerTypes();
    LoadValues();
}

int CAdv_Seting::DoModal()
{
    // Initialization runs on every DoModal, then exec blocks until the dialog closes; the result
    // is exec's.
    InitDialog();
    return exec();
}

void CAdv_Seting::ApplyTexts()
{
    setWindowTitle(QTr(StrId::AdvTitle));
    const char *heads[4] = {Tr(StrId::AdvColChannel), Tr(StrId::AdvColChannelMap), Tr(StrId::AdvEditMark), ""};
    // Header texts go both to the table's header items and to the custom header's m_HChar copy,
    // bounded by that copy's size.
    for (int c = 0; c < m_list->columnCount() && c < 4; ++c) {
        auto *item = m_list->horizontalHeaderItem(c);
        if (!item) {
            item = new QTableWidgetItem;
            m_list->setHorizontalHeaderItem(c, item);
        }
        item->setText(QString::fromUtf8(heads[c]));
        if (c < m_list->Header()->m_HChar.size())
            m_list->Header()->m_HChar[c] = QString::fromUtf8(heads[c]);
    }
    m_list->Header()->update();
    m_description->SetText(QTr(StrId::AdvDescription));
    // Menu texts follow source order 0..6; 3..5 are AUX names in every language.
    const QString names[7] = {QTr(StrId::AdvSourceSpdif), QTr(StrId::AdvSourceHiLevel), QTr(StrId::AdvSourcePhone),
                              QStringLiteral("AUX1"),     QStringLiteral("AUX2"),       QStringLiteral("AUX3"),
                              QTr(StrId::AdvSourceOff)};
    const auto actions = m_menu->actions();
    for (int s = 0; s < actions.size() && s < 7; ++s)
        actions[s]->setText(names[s]);
    update();
}

void CAdv_Seting::ApplySkins()
{
    // The ids match the registrations in RegisterSkins: Chinese curve switch 706 and 707, English
    // 704 and 705, and likewise for Apply, Load Default and Quit.
    const bool cn = g_bChinese.load() != 0;
    if (cn) {
        m_btnCurveSwitch->SetBitmaps(706, 706, 707, 707, 707, 706);
        m_btnApply->SetBitmaps(7204, 7205, 7206, 7204, 7205, 7206);
        m_btnApply->SetDisabledBitmaps(7207, 7207);
        m_btnLoadDefault->SetBitmaps(7214, 7215, 7216, 7216, 7216, 7216);
        m_btnLoadDefault->SetDisabledBitmaps(7217, 7217);
        m_btnQuit->SetBitmaps(793, 795, 794);
    } else {
        m_btnCurveSwitch->SetBitmaps(704, 704, 705, 705, 705, 704);
        m_btnApply->SetBitmaps(7200, 7201, 7202);
        m_btnApply->SetDisabledBitmaps(7203, 7203);
        m_btnLoadDefault->SetBitmaps(7210, 7211, 7212, 7212, 7212, 7212);
        m_btnLoadDefault->SetDisabledBitmaps(7213, 7213);
        m_btnQuit->SetBitmaps(790, 792, 791);
    }
}

void CAdv_Seting::SetSourceSkin()
{
    // mainSource is clamped to 0..6, so the ids stay within 3200..3236.
    const int s = std::clamp(g_ModeItemTable.mainSource, 0, 6);
    if (g_bChinese.load())
        m_btnSource->SetBitmaps(3200 + s, 3210 + s, 3210 + s);
    else
        m_btnSource->SetBitmaps(3220 + s, 3230 + s, 3230 + s);
}

// The device's values show as they are, beyond the fields' ranges too (without the range
// message), so that a click in an edit gives back what the device holds.
void CAdv_Seting::LoadValues()
{
    // m_nLastNoise tracks the noise-threshold byte that was last shown or written.
    SetSourceSkin();
    Spin(IDC_THRESHOLD_SPIN)->ShowValue(g_nNoiseParam1.load());
    Spin(IDC_ATTEN_SPIN)->ShowValue(g_nNoiseParamDb.load());
    Spin(IDC_RELEASE_SPIN)->ShowValue(g_nNoiseParamSec.load());
    Spin(IDC_GROUP_DELAY_SPIN)->ShowValue(g_nSys5Byte2.load());
    ShowNetworkSettings();
    m_nLastNoise = g_nSys5Byte3.load();
    Spin(IDC_NOISE_SPIN)->ShowValue(m_nLastNoise);
    // The switch shows checked when g_nLineSet is nonzero.
    m_btnCurveSwitch->SetCheck(g_nLineSet.load() ? 1 : 0);
}

void CAdv_Seting::ReloadAll()
{
    SetSourceSkin();
    // The high-level threshold can be edited only in the alternate input mode; the other values
    // are reshown, and the limiter marks and selection go back to row 0.
    const bool alt = g_bAltInputMode.load() != 0;
    Edit(IDC_THRESHOLD)->setEnabled(alt);
    Spin(IDC_THRESHOLD_SPIN)->setEnabled(alt);
    Spin(IDC_GROUP_DELAY_SPIN)->ShowValue(g_nSys5Byte2.load());
    Spin(IDC_THRESHOLD_SPIN)->ShowValue(g_nNoiseParam1.load());
    ShowNetworkSettings();
    Spin(IDC_NOISE_SPIN)->ShowValue(g_nSys5Byte3.load());
    m_nLastNoise = g_nSys5Byte3.load();
    ResetMarks();
    FillSpeakerTypes();
}

void CAdv_Seting::EnableDeviceButton(bool on)
{
    // Only Load Default depends on the device being online; it queues SYS_WIFI_RESET.
    m_btnLoadDefault->setEnabled(on);
}

void CAdv_Seting::ShowNetworkSettings()
{
    m_editAddress->setText(QString::fromStdString(g_strWifiIp.Get()));
    // Showing the stored settings disables Apply until an edit differs. m_nPort keeps the stored
    // port for that comparison.
    m_btnApply->setEnabled(false);
    m_nPort = g_nWifiPort.load();
    m_editPort->setText(QString::number(m_nPort));
}

CNumEdit *CAdv_Seting::Edit(int id) const
{
    // A linear search of kFieldIds. Callers use the result directly, so they must pass only ids
    // from that table.
    for (std::size_t k = 0; k < kFieldIds.size(); ++k)
        if (kFieldIds[k].edit == id)
            return m_edits[k];
    return nullptr;
}

CNumSpin *CAdv_Seting::Spin(int id) const
{
    for (std::size_t k = 0; k < kFieldIds.size(); ++k)
        if (kFieldIds[k].spin == id)
            return m_spins[k];
    return nullptr;
}

CBitButton *CAdv_Seting::Button(int id) const
{
    // Matches by control id among the five buttons; nullptr otherwise.
    for (CBitButton *b : {m_btnApply, m_btnLoadDefault, m_btnQuit, m_btnCurveSwitch, m_btnSource})
        if (GetCtrlId(b) == id)
            return b;
    return nullptr;
}

// ---- commands ----------------------------------------------------------------------------------

bool CAdv_Seting::TakeByte(std::atomic<std::uint8_t> &byte, int spinId)
{
    // Writes the spin's position into the global only when it differs, and reports whether it did.
    // The value is narrowed to a byte, so the spin's range must fit 0..255.
    const int v = Spin(spinId)->GetPos();
    if (v == byte.load())
        return false;
    byte = static_cast<std::uint8_t>(v);
    return true;
}

void CAdv_Seting::OnLimitThreshold(int spinId)
{
    // The two fields show the same threshold: the one not edited follows.
    const bool fromLevel = spinId == IDC_LIM_LEVEL_SPIN;
    // The other field's highlight is cleared even when no output is selected.
    Edit(fromLevel ? IDC_LIM_THRESHOLD : IDC_LIM_LEVEL)->SetHighlight(0);
    if (!m_pOut)
        return;
    const int v = Spin(spinId)->GetPos();
    // An unchanged value neither redraws the curve nor touches the other field.
    if (v == m_pOut->GetLimitThreshold())
        return;
    m_pOut->SetLimitThreshold(v);
    Spin(fromLevel ? IDC_LIM_THRESHOLD_SPIN : IDC_LIM_LEVEL_SPIN)->ShowValue(v);
    m_curve->Refresh();
}

// A field writes only a value that differs from what it shows (a click in its edit sends the
// same command as a commit); the limiter's setters store only a changed value themselves.
void CAdv_Seting::OnCommand(int id)
{
    switch (id) {
    // Each edit and its spin share a case. The mixer and noise-gate bytes belong to system block
    // 2; group delay and noise threshold belong to block 5.
    case IDC_THRESHOLD:
    case IDC_THRESHOLD_SPIN:
        if (TakeByte(g_nNoiseParam1, IDC_THRESHOLD_SPIN))
            m_sync.SetPendingBlock2(1);
        break;
    case IDC_ATTEN:
    case IDC_ATTEN_SPIN:
        if (TakeByte(g_nNoiseParamDb, IDC_ATTEN_SPIN))
            m_sync.SetPendingBlock2(1);
        break;
    case IDC_RELEASE:
    case IDC_RELEASE_SPIN:
        if (TakeByte(g_nNoiseParamSec, IDC_RELEASE_SPIN))
            m_sync.SetPendingBlock2(1);
        break;
    case IDC_GROUP_DELAY:
    case IDC_GROUP_DELAY_SPIN:
        if (TakeByte(g_nSys5Byte2, IDC_GROUP_DELAY_SPIN))
            m_sync.SetPendingBlock5(1);
        break;
    case IDC_NOISE:
    case IDC_NOISE_SPIN:
        if (TakeByte(g_nSys5Byte3, IDC_NOISE_SPIN)) {
            // The noise threshold is mirrored into g_nSys5Byte7 before block 5 is marked pending.
            g_nSys5Byte7 = g_nSys5Byte3.load();
            m_nLastNoise = g_nSys5Byte3.load();
            m_sync.SetPendingBlock5(1);
        }
        break;
    case IDC_SOURCE: OpenSourceMenu(); break;
    case IDC_APPLY: OnApply(); break;
    case IDC_LOAD_DEFAULT: m_sync.QueueDeviceCommand(SYS_WIFI_RESET, 0); break;
    case IDC_CURVE_SWITCH:
        // Toggles from the button's current check: a checked button writes 0 and an unchecked one
        // writes 1, then the button shows the new state. The save callback is optional.
        g_nLineSet = m_btnCurveSwitch->GetCheck() ? 0 : 1;
        m_btnCurveSwitch->SetCheck(g_nLineSet.load());
        if (m_saveLineSetting)
            m_saveLineSetting();
        break;
    // reject closes the dialog, so exec returns the rejected code.
    case IDC_QUIT: reject(); break;
    case IDC_LIM_THRESHOLD:
    case IDC_LIM_THRESHOLD_SPIN: OnLimitThreshold(IDC_LIM_THRESHOLD_SPIN); break;
    case IDC_LIM_LEVEL:
    case IDC_LIM_LEVEL_SPIN: OnLimitThreshold(IDC_LIM_LEVEL_SPIN); break;
    case IDC_LIM_ATTACK:
    case IDC_LIM_ATTACK_SPIN:
        if (m_pOut) {
            Edit(IDC_LIM_THRESHOLD)->SetHighlight(0);
            Edit(IDC_LIM_LEVEL)->SetHighlight(0);
            m_pOut->SetLimitAttack(Spin(IDC_LIM_ATTACK_SPIN)->GetPos());
        }
        break;
    case IDC_LIM_RELEASE:
    case IDC_LIM_RELEASE_SPIN:
        if (m_pOut) {
            // Milliseconds on screen less kReleaseBase: 200 ms is stored as 150.
            m_pOut->SetLimitRelease(Spin(IDC_LIM_RELEASE_SPIN)->GetPos() - kReleaseBase);
            Edit(IDC_LIM_THRESHOLD)->SetHighlight(0);
            Edit(IDC_LIM_LEVEL)->SetHighlight(0);
        }
        break;
    default: break;
    }
}

void CAdv_Seting::OpenSourceMenu()
{
    // Texts are refreshed first so that the menu follows the current language.
    ApplyTexts();
    const auto actions = m_menu->actions();
    for (int k = 0; k < actions.size() && k < kModeSourceCount; ++k)
        actions[k]->setEnabled(g_ModeItemTable.currentRow[k] != 0 || k == kModeSourceOff);
    PopupMenuAt(m_menu, m_btnSource, QPoint(0, m_btnSource->height() + 2));
}

void CAdv_Seting::OnSourcePicked(int s)
{
    // Picking the current source or an index out of range does nothing. Otherwise the new source
    // is queued to the device with SYS_INPUT and the input page is refreshed.
    if (s < 0 || s >= kModeSourceCount || s == g_ModeItemTable.mainSource)
        return;
    g_ModeItemTable.mainSource = s;
    SetSourceSkin();
    m_sync.QueueDeviceCommand(SYS_INPUT, 0);
    m_pages.RefreshInputPage();
}

bool CAdv_Seting::OnApply()
{
    // Both fields are checked before any global is written, so a bad address or port leaves the
    // stored settings as they were.
    const std::string address = m_editAddress->text().trimmed().toStdString();
    bool ok = false;
    const int port = m_editPort->text().toInt(&ok);
    if (!IsIpv4Address(address)) {
        m_boxes.ShowMessage(Tr(StrId::AdvBadAddress), MB_OK, 2001 /* warning */);
        return false;
    }
    // toInt fails on empty text, so an empty port is refused like 0.
    if (!ok || port < 1 || port > 65535) {
        m_boxes.ShowMessage(Tr(StrId::AdvBadPort), MB_OK, 2001);
        return false;
    }
    m_nPort = port;
    g_strWifiIp.Set(address);
    g_nWifiPort = port;
    // A failed save still keeps the new values in memory and returns true.
    if (!SaveNetworkSettings(AppSettings()))
        m_boxes.ShowMessage(TrArgs(StrId::AdvSaveFailed, {DefaultSettingsPath()}), MB_OK, 2001);
    return true;
}

void CAdv_Seting::OnPortEdited()
{
    bool ok = false;
    // Empty text counts as 0. Values over 65535 are rewritten to 65535 while typing. Apply is
    // enabled on any difference from m_nPort but is never disabled here.
    int n = m_editPort->text().toInt(&ok);
    if (!ok)
        n = 0;
    if (n > 65535) {
        n = 65535;
        m_editPort->setText(QStringLiteral("65535"));
    }
    if (n != m_nPort)
        m_btnApply->setEnabled(true);
}

void CAdv_Seting::OnPortFocusLost()
{
    bool ok = false;
    const int n = m_editPort->text().toInt(&ok);
    // Empty or 0 becomes 1 when focus leaves; Apply is enabled only if the stored port is not 1.
    if (!ok || n < 1) {
        m_editPort->setText(QStringLiteral("1"));
        m_editPort->setCursorPosition(1);
        if (m_nPort != 1)
            m_btnApply->setEnabled(true);
    }
}

void CAdv_Seting::OnAddressEdited()
{
    // Apply turns on only when the text differs from the stored address.
    if (m_editAddress->text().toStdString() != g_strWifiIp.Get())
        m_btnApply->setEnabled(true);
    Edit(IDC_LIM_THRESHOLD)->SetHighlight(0);
    Edit(IDC_LIM_LEVEL)->SetHighlight(0);
}

// ---- keyboard ----------------------------------------------------------------------------------

void CAdv_Seting::FocusNav(int index)
{
    // index must lie within kNavOrder; OnNavigationKey passes it modulo the table's size.
    const int id = kNavOrder[static_cast<std::size_t>(index)];
    if (id == IDC_PORT)
        m_editPort->setFocus();
    else if (CNumEdit *e = Edit(id))
        e->setFocus();
}

void CAdv_Seting::OnNavigationKey(int id, int key)
{
    // An id missing from kNavOrder counts as index 0, so Right goes to the second entry and Left
    // wraps to the last. With n entries, Left from 0 gives n − 1.
    int index = 0;
    for (std::size_t k = 0; k < kNavOrder.size(); ++k)
        if (kNavOrder[k] == id)
            index = int(k);
    const int n = int(kNavOrder.size());
    if (key == VK_LEFT)
        FocusNav((index + n - 1) % n);
    else if (key == VK_RIGHT)
        FocusNav((index + 1) % n);
}

bool CAdv_Seting::eventFilter(QObject *watched, QEvent *e)
{
    // Focus loss is not consumed and still reaches the base class.
    if (watched == m_editPort && e->type() == QEvent::FocusOut)
        OnPortFocusLost();
    if ((watched == m_editPort || watched == m_editAddress) && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab) {
            // From the address to the port's neighbours as the numeric edits go; the port on.
            if (watched == m_editAddress)
                OnNavigationKey(IDC_NOISE, VK_RIGHT);
            else
                OnNavigationKey(IDC_PORT, VK_RIGHT);
            return true;
        }
        // Escape moves focus to the dialog and is consumed, so it never reaches the dialog's own
        // Escape handling.
        if (k->key() == Qt::Key_Escape) {
            setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void CAdv_Seting::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: {
        // Enter and Tab move on: from the noise threshold to the address, from any other edit to
        // the next field; from elsewhere to the first field.
        QWidget *f = focusWidget();
        if (f == Edit(IDC_NOISE))
            m_editAddress->setFocus();
        else if (auto *edit = qobject_cast<CNumEdit *>(f))
            OnNavigationKey(GetCtrlId(edit), VK_RIGHT);
        else
            Edit(IDC_THRESHOLD)->setFocus();
        e->accept();
        return;
    }
    // Accepted here so that QDialog's Escape handling, which would reject the dialog, is not
    // reached.
    case Qt::Key_Escape:
        setFocus();
        e->accept();
        return;
    default: QDialog::keyPressEvent(e);
    }
}

// ---- the limiter panel -------------------------------------------------------------------------

bool CAdv_Seting::Linked(int row, int to) const
{
    // Rows are linked only when links are on, both indexes are 0..7, and both hold the same
    // nonzero group; group 0 means no link. A row with a nonzero group is linked to itself.
    if (!g_bAnyLink.load() || row < 0 || to < 0 || row >= 8 || to >= 8)
        return false;
    const int a = g_LinkGroups[std::size_t(row)].load(), b = g_LinkGroups[std::size_t(to)].load();
    return a != 0 && a == b;
}

void CAdv_Seting::MarkRow(int row, bool selected, bool linked)
{
    // Column 2 marks selected or linked rows; column 3 marks only linked rows and turns red.
    // Unlinked rows keep the cell colour they had.
    m_list->SetItemText(row, 2, selected || linked ? QTr(StrId::AdvEditMark) : QString());
    m_list->SetItemText(row, 3, linked ? QTr(StrId::AdvLinkMark) : QString());
    if (linked)
        m_list->SetCellBkColor(3, row, kLinkCell);
}

void CAdv_Seting::SelectRow(int a)
{
    // A negative row selects row 0 without clearing marks, which ResetMarks does beforehand.
    // Otherwise the marks of the previous row and its group are cleared before the new row,
    // clamped to 0..7, is taken.
    if (a < 0) {
        m_nSelRow = 0;
    } else {
        // Clear the marks of the selected row and its group.
        for (int r = 0; r < 8; ++r) {
            if (r == m_nSelRow || Linked(r, m_nSelRow)) {
                m_list->SetItemText(r, 2, QString());
                m_list->SetItemText(r, 3, QString());
                m_list->SetCellBkColor(3, r, kPlainCell);
            }
        }
        m_nSelRow = std::clamp(a, 0, 7);
    }
    for (int r = 0; r < 8; ++r)
        if (r != m_nSelRow && Linked(r, m_nSelRow))
            MarkRow(r, false, true);
    // The selected row is marked last, so it shows the edit mark and no link mark even when its
    // group is linked.
    MarkRow(m_nSelRow, true, false);
    m_list->selectRow(m_nSelRow);
    m_list->scrollToItem(m_list->item(m_nSelRow, 0));

    // If m_pRoot is null, m_pOut keeps its earlier value and the limiter fields are not refreshed.
    if (!m_pRoot)
        return;
    m_pOut = m_pRoot->GetOut(m_nSelRow);
    if (!m_pOut)
        return;
    // The record's limiter as it is, as the dialog's other values show.
    Spin(IDC_LIM_THRESHOLD_SPIN)->ShowValue(m_pOut->GetLimitThreshold());
    Spin(IDC_LIM_LEVEL_SPIN)->ShowValue(m_pOut->GetLimitThreshold());
    Spin(IDC_LIM_ATTACK_SPIN)->ShowValue(m_pOut->GetLimitAttack());
    // Shows the stored release plus kReleaseBase: 150 in the record appears as 200 ms.
    Spin(IDC_LIM_RELEASE_SPIN)->ShowValue(m_pOut->GetLimitRelease() + kReleaseBase);
    m_curve->SelectChannel(m_nSelRow);
}

void CAdv_Seting::OnListClick(int row)
{
    if (row < 0)
        return;
    // A click on the row already selected only clears the highlights.
    if (row != m_nSelRow)
        SelectRow(row);
    Edit(IDC_LIM_THRESHOLD)->SetHighlight(0);
    Edit(IDC_LIM_LEVEL)->SetHighlight(0);
}

void CAdv_Seting::FillSpeakerTypes()
{
    const bool cn = g_bChinese.load() != 0;
    // Column 1 shows each output's working speaker type, by name in the current language.
    for (int i = 0; i < 8; ++i)
        m_list->SetItemText(i, 1, QString::fromUtf8(SpeakerTypeName(GetWorkingSpeakerType(i), cn)));
}

void CAdv_Seting::ResetMarks()
{
    for (int r = 0; r < 8; ++r) {
        m_list->SetItemText(r, 2, QString());
        m_list->SetItemText(r, 3, QString());
    }
    // Only column 3 of row 0 gets its colour reset here; SelectRow(-1) then marks row 0 and its
    // group.
    m_list->SetCellBkColor(3, 0, kPlainCell);
    SelectRow(-1);
}

// ---- painting and language ---------------------------------------------------------------------

void CAdv_Seting::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background, labels and field wells come from one registered bitmap per language; the
    // controls paint themselves on top.
    Skins::Blit(p, QPoint(0, 0), SkinType::Bitmap, g_bChinese.load() ? kBackgroundCn : kBackgroundEn);
}

void CAdv_Seting::changeEvent(QEvent *e)
{
    // The column check skips language changes that arrive before InitDialog has made the columns.
    if (e->type() == QEvent::LanguageChange && m_list->columnCount() > 0) {
        ApplyTexts();
        ApplySkins();
        SetSourceSkin();
        FillSpeakerTypes();
        for (CNumEdit *edit : m_edits)
            edit->RefreshOffText();
        // The marks in the new language.
        const int row = m_nSelRow;
        ResetMarks();
        // Row 0 needs nothing more, because ResetMarks has already selected it.
        if (row != 0)
            SelectRow(row);
    }
    QDialog::changeEvent(e);
}
