/*
 * Shows a modal dialog with a mixing switch and one numeric edit per entry of hilevel::kFields,
 * each edit backed by a hidden spin that holds its value. The constructor builds the controls and
 * routes WM_COMMAND through a CMessageTable. DoModal must run InitDialog first, which registers
 * the dialog in g_pInputNoiseDlg, sets each edit's range, scale and unit, and loads the device
 * bytes. A toggle writes g_nNoiseGateOn and a value change writes its field's byte; both then
 * queue a SYS_INPUT command on the IDeviceSync. The background is a skin painter registered once
 * per language.
 */
#include "panels/input/InputNoise.h"

#include "controls/BitButton.h"
#include "controls/ConsoleStyle.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "panels/input/HiLevelMixing.h"
#include "protocol/CommandFrame.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"
#include "res/Skins.h"
#include "services/MixingSwitch.h"
#include "services/Services.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// Pixel size of the dialog, and the size both background skins are registered at, so the blit
// covers the dialog exactly.
constexpr int kWidth = 240, kHeight = 170;

// Template 1039 is laid out in Arial 7 dialog units.
DialogUnits TemplateUnits()
{
    static const DialogUnits u = DialogUnitsOf(MakePointFont(QStringLiteral("Arial"), 70));
    return u;
}

QRect Dlu(int x, int y, int w, int h)
{
    // Painting and control placement both go through this, so a recessed field lands under the
    // edit placed from the same template rectangle.
    return DluRect(x, y, w, h, TemplateUnits());
}

void Caption(QPainter &p, const QRect &r, StrId id, bool chinese, int px, QRgb colour)
{
    // Pixel sizes below 12 are raised to 12; Chinese captions use weight 400 and the others 700.
    QFont f = MakeFont(chinese ? QStringLiteral("SimSun") : QStringLiteral("Arial"), -std::max(px, 12),
                       chinese ? 400 : 700);
    p.setFont(f);
    p.setPen(QColor::fromRgb(colour));
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(Tr(id, chinese)));
}

// The background names the switch and the three values, each on a recessed row whose field sits
// under the value's edit.
void PaintBackground(QPainter &p, const QRect &r, bool chinese)
{
    Skins::Paint(p, r, SkinSpec{SkinStyle::Panel, SkinState::Normal, r.size(), "", "", 0}, chinese);
    // The same template rectangle the constructor moves the switch button to.
    const QRect sw = Dlu(118, 14, 40, 11);
    const struct {
        StrId id;
        QRect field;
    } rows[] = {
        {StrId::HiLevelMixing, sw},
        {StrId::HiLevelThreshold, Dlu(110, 39, 54, 11)},
        {StrId::HiLevelAttenuation, Dlu(110, 65, 54, 11)},
        {StrId::HiLevelRelease, Dlu(110, 92, 54, 11)},
    };
    // Each band is 30 pixels tall, centred on its field's middle and inset 8 pixels from both
    // sides: a field centred at y 50 gives a band starting at 35, 224 wide on the 240-pixel
    // dialog.
    for (const auto &row : rows) {
        const int cy = row.field.center().y();
        const QRect band(8, cy - 15, r.width() - 16, 30);
        p.fillRect(band, QColor(0x16, 0x19, 0x1d));
        p.setPen(QColor::fromRgb(Skins::Palette::Frame));
        // Shrunk by one because drawRect with a one-pixel pen reaches one pixel past the
        // rectangle's right and bottom edges.
        p.drawRect(band.adjusted(0, 0, -1, -1));
        p.fillRect(QRect(band.left(), band.top(), 3, band.height()), QColor::fromRgb(Skins::Palette::Accent));
        Caption(p, QRect(16, band.top(), row.field.left() - 20, band.height()), row.id, chinese, 12,
                Skins::Palette::Text);
        if (row.id != StrId::HiLevelMixing) {
            const QRect field = row.field.adjusted(-2, -3, 2, 3);
            p.fillRect(field, QColor(0x0e, 0x10, 0x13));
            p.setPen(QColor::fromRgb(Skins::Palette::PanelLight));
            p.drawRect(field.adjusted(0, 0, -1, -1));
        }
    }
}

}  // namespace

void CInputNoise::RegisterSkins()
{
    // Registration happens once per process however many dialogs are built; each painter fixes its
    // language and ignores the bool it is given.
    static bool done = false;
    if (done)
        return;
    done = true;
    Skins::RegisterPainter(SkinType::Bitmap, kBackgroundCn, QSize(kWidth, kHeight),
                           [](QPainter &p, const QRect &r, bool) { PaintBackground(p, r, true); });
    Skins::RegisterPainter(SkinType::Bitmap, kBackgroundEn, QSize(kWidth, kHeight),
                           [](QPainter &p, const QRect &r, bool) { PaintBackground(p, r, false); });
}

CInputNoise::CInputNoise(IDeviceSync &sync, QWidget *parent) : QDialog(parent), m_sync(sync)
{
    InitQtGlobals();
    RegisterSkins();
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(MakePointFont(QStringLiteral("Arial"), 70));
    ApplyConsoleDialogStyle(this);
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::ClickFocus);
    // Kept as this dialog's own copy: OnToggle flips it without reading MixingOn again.
    m_bOn = hilevel::MixingOn() ? 1 : 0;

    m_btnSwitch = new CBitButton(this, IDC_SWITCH);
    m_btnSwitch->move(Dlu(118, 14, 40, 11).topLeft() - QPoint(0, 5));
    for (int k = 0; k < hilevel::FieldCount; ++k) {
        const auto &f = hilevel::kFields[static_cast<std::size_t>(k)];
        auto *edit = new CNumEdit(this);
        SetCtrlId(edit, f.edit);
        edit->setGeometry(Dlu(f.x, f.y, f.w, f.h));
        auto *spin = new CNumSpin(this);
        SetCtrlId(spin, f.spin);
        // The spin stays hidden; the edit shows its value once InitDialog makes the spin the
        // edit's buddy.
        spin->hide();
        m_edits[static_cast<std::size_t>(k)] = edit;
        m_spins[static_cast<std::size_t>(k)] = spin;
    }

    auto *table = CMessageTable::Ensure(this);
    // The low word of WPARAM is the control id; the switch is handled alone, otherwise every field
    // whose edit or spin id matches gets OnValue.
    table->On(WM_COMMAND, [this](WPARAM w, LPARAM) {
        const int id = int(LOWORD(w));
        if (id == IDC_SWITCH) {
            OnToggle();
            return LRESULT(0);
        }
        for (int k = 0; k < hilevel::FieldCount; ++k) {
            const auto &f = hilevel::kFields[static_cast<std::size_t>(k)];
            if (id == f.edit || id == f.spin)
                OnValue(k);
        }
        return LRESULT(0);
    });
}

CInputNoise::~CInputNoise()
{
    // Cleared only when it still names this dialog, so a dialog registered later is not
    // unregistered.
    if (g_pInputNoiseDlg == this)
        g_pInputNoiseDlg = nullptr;
}

void CInputNoise::InitDialog()
{
    // Set only when the dialog is about to be shown, not in the constructor.
    g_pInputNoiseDlg = this;
    ApplyTexts();
    m_btnSwitch->SetBitmaps(kSwitchOff, kSwitchOff, kSwitchOn, kSwitchOn, kSwitchOn, kSwitchOff);
    m_btnSwitch->SetCheck(hilevel::MixingOn() ? 1 : 0);
    // With the Hi.Level input selected there is nothing to mix it into.
    if (g_nInputSource.load() == 1)
        m_btnSwitch->hide();
    else
        m_btnSwitch->setEnabled(true);
    // Set up before RefreshValues so the loaded bytes show through each field's scale, offset and
    // unit.
    for (int k = 0; k < hilevel::FieldCount; ++k) {
        const auto &f = hilevel::kFields[static_cast<std::size_t>(k)];
        CNumEdit *edit = Edit(k);
        CNumSpin *spin = Spin(k);
        spin->SetBuddy(edit);
        spin->SetRange(f.min, f.max);
        edit->SetScale(f.scale);
        edit->SetOffset(f.offset);
        edit->SetType(f.type, QString::fromLatin1(f.unit));
        edit->setMaxLength(f.maxChars);
        edit->setFont(g_fontArial16);
    }
    RefreshValues();
}

int CInputNoise::DoModal()
{
    InitDialog();
    return exec();
}

void CInputNoise::ApplyTexts()
{
    setWindowTitle(QTr(StrId::HiLevelTitle));
    update();
}

void CInputNoise::RefreshValues()
{
    for (int k = 0; k < hilevel::FieldCount; ++k) {
        // The device's byte as it is, beyond the field's range too: a click in the edit gives it
        // back unchanged.
        Spin(k)->ShowValue(hilevel::Byte(hilevel::kFields[static_cast<std::size_t>(k)]).load());
    }
}

// Only sets the button's check; m_bOn is not changed and nothing is sent to the device.
void CInputNoise::SetToggleCheck(int on)
{
    m_btnSwitch->SetCheck(on);
}

void CInputNoise::OnToggle()
{
    // The button, the view's switch when a view is attached, and g_nNoiseGateOn all follow the
    // flipped m_bOn before the command is queued.
    m_bOn = !m_bOn;
    m_btnSwitch->SetCheck(m_bOn);
    if (m_pView)
        m_pView->SetMixingSwitch(m_bOn);
    g_nNoiseGateOn = m_bOn ? hilevel::kOn : hilevel::kOff;
    m_sync.QueueDeviceCommand(SYS_INPUT, 0);
}

void CInputNoise::OnValue(int k)
{
    if (k < 0 || k >= hilevel::FieldCount)
        return;
    const auto &f = hilevel::kFields[static_cast<std::size_t>(k)];
    const int v = Spin(k)->GetPos();
    auto &byte = hilevel::Byte(f);
    // A position equal to the stored byte sends nothing, so repeated notifications for one value
    // queue one command.
    if (v == byte.load())
        return;
    Edit(k)->SetValue(v);
    Spin(k)->SetPos(v);
    byte = static_cast<std::uint8_t>(v);
    m_sync.QueueDeviceCommand(SYS_INPUT, 0);
}

void CInputNoise::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Skins::Blit(p, QPoint(0, 0), SkinType::Bitmap, g_bChinese.load() ? kBackgroundCn : kBackgroundEn);
}

void CInputNoise::keyPressEvent(QKeyEvent *e)
{
    // Enter and Escape neither confirm nor close: the dialog takes the focus, which commits a
    // typed value.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        setFocus();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CInputNoise::changeEvent(QEvent *e)
{
    // The title and the edits' off text are redone; the background follows by itself because
    // paintEvent reads g_bChinese.
    if (e->type() == QEvent::LanguageChange) {
        ApplyTexts();
        for (CNumEdit *edit : m_edits)
            edit->RefreshOffText();
    }
    QDialog::changeEvent(e);
}
