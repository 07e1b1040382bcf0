/*
 * A small always-on-top tool window that shows a transfer or a factory reset in progress. Show
 * disables one window (the advanced or program dialog from the lookups, else the owner), centres
 * the popup and starts a timer. Each tick blinks the text while g_bTransferring is set; afterwards
 * the popup swaps in a done text, enables the disabled window again and hides kEndTextTicks ticks
 * later. SetFactoryResetMode has to come before Show, since Show reads the mode and Hide clears
 * it. Close requests and Enter or Escape are ignored, so only Hide or the timer takes it down.
 */
#include "controls/DisplayDlg.h"

#include "controls/DialogPlacement.h"
#include "controls/FontStatic.h"
#include "controls/GradientProgressCtrl.h"
#include "platform/GlobalData.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WndTimers.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {
CDisplayDlg::WindowLookup &programLookup()
{
    // Function statics let the lookups be set before any popup exists; Show skips a lookup that is
    // unset.
    static CDisplayDlg::WindowLookup l;
    return l;
}
CDisplayDlg::WindowLookup &advancedLookup()
{
    static CDisplayDlg::WindowLookup l;
    return l;
}
constexpr COLORREF kDarkBlue = RGB(0, 0, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
}  // namespace

void CDisplayDlg::SetProgramDlgLookup(WindowLookup lookup) { programLookup() = std::move(lookup); }
void CDisplayDlg::SetAdvancedDlgLookup(WindowLookup lookup) { advancedLookup() = std::move(lookup); }

CDisplayDlg::CDisplayDlg(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      m_pOwner(owner)
{
    setModal(false);
    setWindowTitle(QTr(StrId::XferTitle, false));
    setFont(DefaultDialogFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(229, 229, 229));
    setPalette(pal);
    setAutoFillBackground(true);
    const DialogUnits u = DefaultDialogUnits();
    setFixedSize(DluSize(191, 50, u));

    m_pText = new CFontStatic(this, IDC_TEXT);
    m_pText->setGeometry(DluRect(22, 10, 136, 12, u));
    m_pText->SetFontStatic(QString(), 18, kDarkBlue, 0x21);
    m_pText->SetBkColor(RGB(230, 230, 230));

    m_pProgress = new CGradientProgressCtrl(this, IDC_PROGRESS);
    m_pProgress->setGeometry(DluRect(22, 30, 136, 10, u));
    m_pProgress->SetBkColor(RGB(229, 229, 229));

    // Only kTimer reaches OnTimer; other ids are ignored.
    m_timers = new CWndTimers(this, [this](int id) {
        if (id == kTimer)
            OnTimer();
    });
}

void CDisplayDlg::Show(int dialogMode)
{
    m_nDialogMode = dialogMode;
    // -1 means no end text is showing; OnTimer counts up from 0 once one is.
    m_nEndTicks = -1;
    m_bBlink = 0;
    move(500, 400);
    m_title = m_bFactoryMode ? StrId::ResetTitle : StrId::XferTitle;
    m_text = m_bFactoryMode ? StrId::ResetRunning : StrId::XferRunning;
    applyTexts();
    m_pText->SetTextColor(kDarkBlue);

    // Re-enable whatever an earlier Show disabled before choosing again.
    if (m_pDisabled)
        m_pDisabled->setEnabled(true);
    QWidget *target = nullptr;
    // Factory mode disables the advanced dialog and a mode-1 transfer the program dialog; when
    // neither applies, or the lookup returns null, the owner is disabled.
    if (m_bFactoryMode && advancedLookup())
        target = advancedLookup()();
    else if (!m_bFactoryMode && dialogMode == 1 && programLookup())
        target = programLookup()();
    if (!target)
        target = m_pOwner;
    // Remembered so Hide, showEndText or the next Show can enable it again.
    m_pDisabled = target;
    if (target)
        target->setEnabled(false);

    // Centred over the owner's window, or the screen without one.
    CentreOnOwner(*this);
    show();
    raise();
    m_timers->SetTimer(kTimer, kTickMs);
}

void CDisplayDlg::Hide()
{
    m_timers->KillTimer(kTimer);
    if (m_pDisabled)
        m_pDisabled->setEnabled(true);
    m_pDisabled = nullptr;
    m_nDialogMode = 0;
    // The next Show is a transfer again unless SetFactoryResetMode is called first.
    m_bFactoryMode = false;
    m_nEndTicks = -1;
    hide();
}

void CDisplayDlg::SetFactoryResetMode()
{
    m_bFactoryMode = true;
    m_nTickPos = 0;  // a reset counts from the start, whatever an earlier one left
    m_pProgress->SetRange(0, 110);
    m_pProgress->SetPos(0);
}

bool CDisplayDlg::TimerActive() const { return m_timers->IsActive(kTimer); }

void CDisplayDlg::applyTexts()
{
    // Titles and texts are kept as StrId so that a language change can translate them again.
    setWindowTitle(QTr(m_title));
    m_pText->SetText(QTr(m_text));
}

void CDisplayDlg::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        applyTexts();
    QDialog::changeEvent(e);
}

void CDisplayDlg::showEndText(StrId text)
{
    m_text = text;
    m_pText->SetText(QTr(text));
    m_pText->SetTextColor(kDarkBlue);
    // The user may go on at once; the popup only stays to be read.
    if (m_pDisabled)
        m_pDisabled->setEnabled(true);
    // Starts the countdown: OnTimer hides the popup kEndTextTicks ticks later.
    m_nEndTicks = 0;
}

void CDisplayDlg::OnTimer()
{
    // Once the end text is up, ticks only count down to Hide.
    if (m_nEndTicks >= 0) {
        if (++m_nEndTicks >= kEndTextTicks)
            Hide();
        return;
    }
    if (g_bTransferring.load()) {
        m_bBlink = !m_bBlink;
        m_pText->SetTextColor(m_bBlink ? kDarkBlue : kRed);
        if (m_bFactoryMode) {
            // During a reset the bar creeps one step per tick and stops two short of the top: with
            // the range 0..110 it halts at 108 until the transfer ends.
            m_nTickPos = m_pProgress->GetPos();
            if (m_nTickPos < m_pProgress->GetRangeUpper() - 2)
                ++m_nTickPos;
            m_pProgress->SetPos(m_nTickPos);
        }
        return;
    }
    if (!m_bFactoryMode) {
        showEndText(StrId::XferDone);
        return;
    }
    // After a reset ends, the bar first jumps to the top and then holds there: with upper 110 the
    // first tick sets 110, the next eleven count 111 to 121, and the thirteenth shows ResetDone.
    const int upper = m_pProgress->GetRangeUpper();
    if (m_nTickPos > upper + 10) {
        showEndText(StrId::ResetDone);
    } else if (m_nTickPos >= upper) {
        ++m_nTickPos;
    } else {
        m_nTickPos = upper;
        m_pProgress->SetPos(upper);
    }
}

// The user cannot close the popup; only Hide takes it down.
void CDisplayDlg::closeEvent(QCloseEvent *e) { e->ignore(); }

void CDisplayDlg::keyPressEvent(QKeyEvent *e)
{
    // QDialog would reject on Escape and act on Enter; these keys are swallowed so the popup stays
    // up.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        setFocus();
        return;
    }
    QDialog::keyPressEvent(e);
}
