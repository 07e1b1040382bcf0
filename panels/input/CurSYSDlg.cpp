/*
 * Builds the dynamics dialog's controls in template dialog units, binds each edit to its step
 * control, and fills them from the output records and music input 0. Every WM_COMMAND goes through
 * OnCommand, which finds the output and the value by subtracting a value's base edit or spin id in
 * kValueSpecs, and then calls that value's handler. Limiter handlers write output i's record,
 * refresh its curve and copy the records' values to the controls of the linked outputs. Compressor
 * handlers first compare the spin with m_compShown, so a repeated position does nothing.
 * InitDialog must run before the dialog is shown, and it runs once.
 */
#include "panels/input/CurSYSDlg.h"

#include "controls/ConsoleStyle.h"
#include "controls/FontStatic.h"
#include "controls/GroupBoxEx.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/LinkGroups.h"
#include "model/Music_InData.h"
#include "panels/output/COM_EXT_LIMStatic.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"
#include "res/Skins.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

namespace {

// The template: 730 x 271 dialog units in Arial 8.
constexpr int kWidthDlu = 730, kHeightDlu = 271;
// Boxes: four columns, two rows; the fourth column is two units wider.
constexpr int kBoxX[4] = {39, 210, 382, 554};
// Output i sits in row i / 4 and column i % 4, so outputs 0..3 fill the top row and 4..7 the
// bottom; for example, output 6 uses kBoxX[2] and kBoxY[1].
constexpr int kBoxY[2] = {35, 153};
constexpr int kBoxW = 166, kBoxWLast = 168, kBoxH = 108;
// Columns in a box: the limiter's edits, the curve, the compressor's edits.
constexpr int kLimitX[4] = {42, 213, 385, 557};
// Each column's limiter edits start three units inside their box (39 → 42, 210 → 213 and so on);
// all of these are absolute x positions in dialog units.
constexpr int kCompX[4] = {158, 329, 501, 674};
constexpr int kCurveX[4] = {88, 259, 431, 603};
constexpr int kCurveTop = 14, kCurveW = 67, kCurveH = 90;
// Only the limiter edits of the fourth column use the narrow width; the compressor edits always
// use kEditW.
constexpr int kEditW = 44, kEditWNarrow = 40, kEditH = 12;
// Row labels left of each row of boxes: level, attack, release (ids 5600 + 3 r + k); ratio apart.
constexpr int kLabelX = 8, kLabelW = 30;
// These offsets below each row's box top match the row field of the limiter values in kValueSpecs
// (13, 65, 91), and kRatioRow matches the ratio's 39.
constexpr int kRowLabelRows[3] = {13, 65, 91};
constexpr int kRatioRow = 39;
constexpr int kLabelHeight = 15;  // font height of the labels, in pixels
// The step control sits at the edit's right, inside the edit's template rectangle.
constexpr int kSpinWidth = 13;

// The dialog's font, from which DialogUnitsOf derives the pixel size of a dialog unit for every
// rectangle below.
QFont TemplateFont() { return MakePointFont(QStringLiteral("Arial"), 80); }

COLORREF TextColour() { return ToColorRef(QColor::fromRgb(Skins::Palette::Text)); }

}  // namespace

// The font is set before the fixed size and CreateControls because each conversion reads
// DialogUnitsOf(font()); the command table then passes the low word of each WM_COMMAND, the
// control id, to OnCommand.
CCurSYSDlg::CCurSYSDlg(CKTV_Data &root, QWidget *parent) : QDialog(parent), m_root(root)
{
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(TemplateFont());
    ApplyConsoleDialogStyle(this);
    setFixedSize(DluSize(kWidthDlu, kHeightDlu, DialogUnitsOf(font())));
    CreateControls();
    CMessageTable::Ensure(this)->On(WM_COMMAND, [this](WPARAM w, LPARAM) { return OnCommand(int(LOWORD(w))); });
}

CCurSYSDlg::~CCurSYSDlg() = default;

void CCurSYSDlg::CreateControls()
{
    const DialogUnits u = DialogUnitsOf(font());
    // Splits one template rectangle: the edit keeps all but the right kSpinWidth pixels and the
    // spin fills those; for example, a rectangle 100 pixels wide at x 0 gives the edit 87 pixels
    // and the spin x 87..99.
    const auto editPair = [&](int editId, int spinId, QRect r) {
        auto *edit = new CNumEdit(this);
        SetCtrlId(edit, editId);
        edit->setGeometry(r.adjusted(0, 0, -kSpinWidth, 0));
        edit->setAlignment(Qt::AlignCenter);
        auto *spin = new CNumSpin(this);
        SetCtrlId(spin, spinId);
        spin->setGeometry(r.right() - kSpinWidth + 1, r.top(), kSpinWidth, r.height());
        return std::pair{edit, spin};
    };

    for (int i = 0; i < kOutputs; ++i) {
        const int col = i % 4;
        const int top = kBoxY[i / 4];
        // Box ids run from IDC_BOX + i; lower() keeps the frame under the edits and the curve that
        // are created over it.
        auto *box = new CGroupBoxEx(this, IDC_BOX + i);
        box->setGeometry(DluRect(kBoxX[col], top, col == 3 ? kBoxWLast : kBoxW, kBoxH, u));
        box->SetTextColor(TextColour(), false);
        box->SetLineColors(ToColorRef(QColor::fromRgb(Skins::Palette::Frame)),
                           ToColorRef(QColor::fromRgb(Skins::Palette::PanelLight).lighter(130)), false);
        box->lower();
        m_box[std::size_t(i)] = box;

        for (int v = 0; v < kValues; ++v) {
            const ValueSpec &s = kValueSpecs[std::size_t(v)];
            const int x = s.column == 0 ? kLimitX[col] : kCompX[col];
            const int w = (s.column == 0 && col == 3) ? kEditWNarrow : kEditW;
            // Each value's ids are its spec's base ids plus the output index, the rule that
            // OnCommand reverses.
            const auto [edit, spin] = editPair(s.editId + i, s.spinId + i, DluRect(x, top + s.row, w, kEditH, u));
            m_edit[Index(i, Value(v))] = edit;
            m_spin[Index(i, Value(v))] = spin;
        }
        auto *curve = new CCOM_EXT_LIMStatic(this, IDC_CURVE + i);
        curve->setGeometry(DluRect(kCurveX[col], top + kCurveTop, kCurveW, kCurveH, u));
        m_curve[std::size_t(i)] = curve;
    }

    const auto label = [&](int id, QRect r) {
        auto *l = new CFontStatic(this, id);
        l->setGeometry(r);
        return l;
    };
    // Row labels are stored in row-major order at index 3r + k, with k being level, attack and
    // release; ApplyTexts fills them by the same index.
    for (int r = 0; r < 2; ++r) {
        for (int k = 0; k < 3; ++k)
            m_rowLabel[std::size_t(3 * r + k)] =
                label(IDC_ROW_LABEL + 3 * r + k, DluRect(kLabelX, kBoxY[r] + kRowLabelRows[k], kLabelW, kEditH, u));
        m_ratioLabel[std::size_t(r)] = label(r == 0 ? IDC_RATIO_LABEL_TOP : IDC_RATIO_LABEL_BOTTOM,
                                             DluRect(kLabelX, kBoxY[r] + kRatioRow, kLabelW, kEditH, u));
    }
    m_sourceLabel = label(IDC_SOURCE_LABEL, DluRect(42, 7, 60, 10, u));
    m_noiseLabel = label(IDC_NOISE_LABEL, DluRect(130, 2, 60, 10, u));
    // Nothing fills the source list and a pick of it does nothing: it stays empty and disabled.
    m_source = new QComboBox(this);
    SetCtrlId(m_source, IDC_SOURCE);
    m_source->setGeometry(DluRect(39, 18, 60, 12, u));
    m_source->setEnabled(false);
    const auto [noiseEdit, noiseSpin] = editPair(IDC_NOISE_EDIT, IDC_NOISE_SPIN, DluRect(127, 13, kEditW, kEditH, u));
    m_noiseEdit = noiseEdit;
    m_noiseSpin = noiseSpin;
}

void CCurSYSDlg::InitDialog()
{
    // This guard makes DoModal after a direct InitDialog call leave the labels and the loaded
    // values as they are.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    for (CFontStatic *l : m_rowLabel) {
        l->SetFontStatic(QString(), kLabelHeight, TextColour(), SS_LEFT);
        l->SetAlignLeft(1);
    }
    for (CFontStatic *l : m_ratioLabel) {
        l->SetFontStatic(QString(), kLabelHeight, TextColour(), SS_LEFT);
        l->SetAlignLeft(1);
    }
    for (CFontStatic *l : {m_sourceLabel, m_noiseLabel})
        l->SetFontStatic(QString(), kLabelHeight, TextColour(), SS_LEFT);
    ApplyTexts();

    // Scale, offset, type and length set how the edit shows the spin's position, and the spin's
    // range is 0..100.
    m_noiseSpin->SetBuddy(m_noiseEdit);
    m_noiseEdit->SetScale(1.0);
    m_noiseEdit->SetOffset(120.0);
    m_noiseEdit->SetType(23, QString());
    m_noiseEdit->setMaxLength(8);
    m_noiseSpin->SetRange(kNoiseMin, kNoiseMax);

    // Buddies and ranges are set before LoadValues puts the records' values into the spins.
    InitControls();
    LoadValues();
}

int CCurSYSDlg::DoModal()
{
    InitDialog();
    // exec() returns only when the dialog ends; its result is mapped to IDOK or IDCANCEL.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CCurSYSDlg::InitControls()
{
    // Every output's controls for a value take the same scale, offset, type, unit and range from
    // that value's spec; only the ids differ.
    for (int i = 0; i < kOutputs; ++i) {
        for (int v = 0; v < kValues; ++v) {
            const ValueSpec &s = kValueSpecs[std::size_t(v)];
            CNumEdit *edit = m_edit[Index(i, Value(v))];
            CNumSpin *spin = m_spin[Index(i, Value(v))];
            spin->SetBuddy(edit);
            edit->SetScale(s.scale);
            edit->SetOffset(s.offset);
            edit->SetType(s.type, QString::fromLatin1(s.unit));
            spin->SetRange(s.min, s.max);
        }
        CCOM_EXT_LIMStatic *curve = m_curve[std::size_t(i)];
        // Each curve lays itself out and goes into limiter mode before LoadValues gives it its
        // channel.
        curve->CalcLayout();
        curve->SetMode(CCOM_EXT_LIMStatic::kModeLimiter);
    }
}

void CCurSYSDlg::LoadValues()
{
    // The records' values show as they are, beyond the controls' ranges too (the device's), so
    // that a click in an edit gives back what the record holds.
    m_pNoiseGate = m_root.GetMusicIn(0);
    m_noiseSpin->ShowValue(m_pNoiseGate->GetThreshold());
    for (int i = 0; i < kOutputs; ++i) {
        const CKTV_OutData &out = *m_root.GetOut(i);
        Spin(i, LimitThreshold)->ShowValue(out.GetLimitThreshold());
        Spin(i, LimitAttack)->ShowValue(out.GetLimitAttack());
        // The release spin shows the record's release plus 50, so a record value of 0 shows as 50
        // ms, the spec's minimum; OnLimitRelease subtracts the 50 again.
        Spin(i, LimitRelease)->ShowValue(out.GetLimitRelease() + 50);
        // The records keep no compressor values: every compressor control starts at its minimum.
        for (Value v : {CompThreshold, CompAttack, CompRelease, Ratio}) {
            m_compShown[Index(i, v)] = kValueSpecs[std::size_t(v)].min;
            Spin(i, v)->SetPos(kValueSpecs[std::size_t(v)].min);
        }
        // Every curve reads the whole record tree and draws output i.
        m_curve[std::size_t(i)]->SetChannelArray(&m_root);
        m_curve[std::size_t(i)]->SelectChannel(i);
    }
}

void CCurSYSDlg::ApplyTexts()
{
    setWindowTitle(QTr(StrId::DynCaption));
    for (int i = 0; i < kOutputs; ++i)
        m_box[std::size_t(i)]->SetText(QString::fromStdString(TrArgs(StrId::DynChannelBox, {std::to_string(i + 1)})));
    for (int r = 0; r < 2; ++r) {
        m_rowLabel[std::size_t(3 * r)]->SetText(QTr(StrId::DynLevel));
        m_rowLabel[std::size_t(3 * r + 1)]->SetText(QTr(StrId::DynAttack));
        m_rowLabel[std::size_t(3 * r + 2)]->SetText(QTr(StrId::DynRelease));
        m_ratioLabel[std::size_t(r)]->SetText(QTr(StrId::DynRatio));
    }
    m_sourceLabel->SetText(QTr(StrId::DynSource));
    m_noiseLabel->SetText(QTr(StrId::DynNoiseGate));
    // The labels are refitted after every text change because a translated label can be wider.
    FitRowLabels();
}

void CCurSYSDlg::FitRowLabels()
{
    // A row label wider than its template box moves left, so that it ends before the boxes'
    // frame instead of being cut or crossing it.
    const int boxLeft = m_box[0]->x();
    // The labels' template x in pixels, from which a wide label moves left.
    const int templateX = DluRect(kLabelX, 0, 1, 1, DialogUnitsOf(font())).x();
    std::vector<CFontStatic *> labels(m_rowLabel.begin(), m_rowLabel.end());
    labels.insert(labels.end(), m_ratioLabel.begin(), m_ratioLabel.end());
    for (CFontStatic *l : labels) {
        // The width the text needs at the label's own font height, plus two pixels.
        const int need = QFontMetrics(MakeFont(QStringLiteral("Arial"), l->FontHeight(), 400))
                             .horizontalAdvance(l->GetWindowText()) + 2;
        // The width is at least the gap from templateX to two pixels before the first box and
        // grows with the text; x then moves left so that the label still ends at boxLeft − 2, but
        // never below 0 or right of templateX. For example, with boxLeft 80, templateX 16 and need
        // 70, the width is 70 and x = max(0, min(16, 8)) = 8.
        const int width = std::max(need, boxLeft - 2 - templateX);
        const int x = std::max(0, std::min(templateX, boxLeft - 2 - width));
        l->setGeometry(x, l->y(), width, l->height());
    }
}

LRESULT CCurSYSDlg::OnCommand(int id)
{
    // The noise gate's ids are checked first; they lie outside every value's id blocks.
    if (id == IDC_NOISE_EDIT || id == IDC_NOISE_SPIN) {
        OnNoiseGate();
        return 0;
    }
    // A value's edit and spin each own a block of kOutputs ids; for example, id 5655 falls in
    // LimitThreshold's spin block 5650..5657 and means output 5.
    for (int v = 0; v < kValues; ++v) {
        const ValueSpec &s = kValueSpecs[std::size_t(v)];
        for (int base : {s.editId, s.spinId}) {
            if (id >= base && id < base + kOutputs) {
                OnValueCommand(Value(v), id - base);
                return 0;
            }
        }
    }
    // Ids of other controls, such as the disabled source list, are ignored.
    return 0;
}

void CCurSYSDlg::OnValueCommand(Value v, int i)
{
    switch (v) {
    case LimitThreshold: OnLimitThreshold(i); break;
    case LimitAttack: OnLimitAttack(i); break;
    case LimitRelease: OnLimitRelease(i); break;
    case CompThreshold: OnCompThreshold(i); break;
    case CompAttack: OnCompAttack(i); break;
    case CompRelease: OnCompRelease(i); break;
    case Ratio: OnRatio(i); break;
    case kValues: break;
    }
}

// Each linked output's own record is read rather than output i's value being reused, so the linked
// controls show whatever their records hold.
template <typename Fn> void CCurSYSDlg::SyncLinked(int i, Value v, Fn value, bool refreshCurve)
{
    for (int j : LinkedOutputs(i)) {
        // A limiter value is the record's, shown as it is; a compressor value is one the records
        // report (0), which the spin limits after its range message.
        const int shown = value(*m_root.GetOut(j));
        // The enum lists the three limiter values first, so v <= LimitRelease selects exactly
        // those.
        if (v <= LimitRelease) {
            Spin(j, v)->ShowValue(shown);
        } else {
            Spin(j, v)->SetPos(shown);
            // m_compShown takes the position the spin kept after SetPos, so a later command at
            // that position counts as unchanged.
            m_compShown[Index(j, v)] = Spin(j, v)->GetPos();
        }
        if (refreshCurve)
            m_curve[std::size_t(j)]->Refresh();
    }
}

void CCurSYSDlg::OnLimitThreshold(int i)
{
    CNumSpin *spin = Spin(i, LimitThreshold);
    int v = spin->GetPos();
    CKTV_OutData &out = *m_root.GetOut(i);
    // The limiter stays at or above the compressor's threshold as the record reports it.
    if (v < out.GetZeroWord()) {
        v = out.GetZeroWord();
        // The spin moves to the clamped value so that the control and the record agree.
        spin->SetPos(v);
    }
    out.SetLimitThreshold(v);
    m_curve[std::size_t(i)]->Refresh();
    SyncLinked(i, LimitThreshold, [](const CKTV_OutData &o) { return o.GetLimitThreshold(); }, true);
}

void CCurSYSDlg::OnLimitAttack(int i)
{
    m_root.GetOut(i)->SetLimitAttack(Spin(i, LimitAttack)->GetPos());
    SyncLinked(i, LimitAttack, [](const CKTV_OutData &o) { return o.GetLimitAttack(); }, false);
}

void CCurSYSDlg::OnLimitRelease(int i)
{
    // The spin's 50..5000 is stored in the record as 0..4950, the inverse of LoadValues' +50.
    m_root.GetOut(i)->SetLimitRelease(Spin(i, LimitRelease)->GetPos() - 50);
    SyncLinked(i, LimitRelease, [](const CKTV_OutData &o) { return o.GetLimitRelease() + 50; }, false);
}

bool CCurSYSDlg::TakeCompressorValue(int i, Value v)
{
    // Only m_compShown remembers compressor values, so a command at the same position returns
    // false and its handler stops before it touches the record.
    const int now = Spin(i, v)->GetPos();
    int &shown = m_compShown[Index(i, v)];
    if (now == shown)
        return false;
    shown = now;
    return true;
}

void CCurSYSDlg::OnCompThreshold(int i)
{
    if (!TakeCompressorValue(i, CompThreshold))
        return;
    CNumSpin *spin = Spin(i, CompThreshold);
    int v = spin->GetPos();
    CKTV_OutData &out = *m_root.GetOut(i);
    // The compressor stays at or below the limiter's threshold.
    if (v > out.GetLimitThreshold()) {
        v = out.GetLimitThreshold();
        spin->SetPos(v);
        // m_compShown follows the clamped position so that a later command at this position is
        // taken as unchanged.
        m_compShown[Index(i, CompThreshold)] = spin->GetPos();
    }
    out.OnMixChanged(v);
    m_curve[std::size_t(i)]->Refresh();
    SyncLinked(i, CompThreshold, [](const CKTV_OutData &o) { return o.GetZeroWord(); }, true);
}

void CCurSYSDlg::OnCompAttack(int i)
{
    if (!TakeCompressorValue(i, CompAttack))
        return;
    m_root.GetOut(i)->LinkGroup34Alt(Spin(i, CompAttack)->GetPos());
    SyncLinked(i, CompAttack, [](const CKTV_OutData &o) { return o.GetZeroWord2(); }, false);
}

void CCurSYSDlg::OnCompRelease(int i)
{
    if (!TakeCompressorValue(i, CompRelease))
        return;
    // Release is passed as the position minus 50, and the linked controls get the record's value
    // plus 50, the same offset the limiter release uses.
    m_root.GetOut(i)->LinkGroup34Alt2(Spin(i, CompRelease)->GetPos() - 50);
    SyncLinked(i, CompRelease, [](const CKTV_OutData &o) { return o.GetZeroWord3() + 50; }, false);
}

void CCurSYSDlg::OnRatio(int i)
{
    if (!TakeCompressorValue(i, Ratio))
        return;
    m_root.GetOut(i)->SetExtra0(Spin(i, Ratio)->GetPos());
    // The ratio refreshes output i's curve and, through SyncLinked's true, the curve of every
    // linked output.
    m_curve[std::size_t(i)]->Refresh();
    SyncLinked(i, Ratio, [](const CKTV_OutData &o) { return o.GetZeroByte(); }, true);
}

void CCurSYSDlg::OnNoiseGate()
{
    const int v = m_noiseSpin->GetPos();
    // The record is written only when a record was loaded and the value differs from what it
    // holds.
    if (m_pNoiseGate && v != m_pNoiseGate->GetThreshold())
        m_pNoiseGate->SetThreshold(v);
}

void CCurSYSDlg::keyPressEvent(QKeyEvent *e)
{
    // Enter and Escape neither confirm nor close: the focus goes to the dialog, which commits a
    // typed value.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void CCurSYSDlg::changeEvent(QEvent *e)
{
    // Texts are reapplied only after InitDialog has set the labels' fonts; ApplyTexts also refits
    // the row labels.
    if (e->type() == QEvent::LanguageChange && m_bInitialised)
        ApplyTexts();
    QDialog::changeEvent(e);
}
