#include "controls/InitDlg.h"

#include "controls/ConsoleStyle.h"
#include "platform/GlobalData.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WindowMessages.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
// The template: 163 x 74 dialog units, the line of explanation 7 units from the left edge.
constexpr int kWidthDlu = 163;
constexpr int kHeightDlu = 74;
constexpr int kTextMarginDlu = 7;

// Where a label showing `text` from its left edge stands so that what is drawn of it is centred in
// `width`: not the blanks it begins or ends with ("Warning! "), nor the glyphs' side bearings.
int CentredLabelLeft(const QFont &font, const QString &text, int width)
{
    const QFontMetricsF fm(font);
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    // A blank's empty box counts as ink where it stands: measured without the blanks.
    const QRectF ink = fm.tightBoundingRect(text.mid(first).trimmed());
    return int(std::floor((width - ink.width()) / 2 - ink.left() - fm.horizontalAdvance(text.left(first)) + 0.5));
}
}  // namespace

CInitDlg::CInitDlg(QWidget *parent) : QDialog(parent), m_nResult(IDCANCEL)
{
    InitQtGlobals();
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(DefaultDialogFont());
    ApplyConsoleDialogStyle(this);
    m_lblHeading = new QLabel(this);
    SetCtrlId(m_lblHeading, IDC_HEADING);
    m_lblText = new QLabel(this);
    SetCtrlId(m_lblText, IDC_TEXT);
    m_btnOk = new QPushButton(this);
    SetCtrlId(m_btnOk, IDOK);
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(this);
    SetCtrlId(m_btnCancel, IDCANCEL);
    placeControls();
    connect(m_btnOk, &QPushButton::clicked, this, [this] {
        m_nResult = IDOK;
        accept();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        m_nResult = IDCANCEL;
        reject();
    });
    connect(this, &QDialog::rejected, this, [this] { m_nResult = IDCANCEL; });
}

void CInitDlg::InitDialog()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    m_lblHeading->setFont(g_fontArial16Heavy);
    // Red on the dialog's own background.
    QPalette pal = m_lblHeading->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_lblHeading->setPalette(pal);
    m_lblHeading->setAutoFillBackground(false);
    m_lblHeading->setStyleSheet(QStringLiteral("color: #ff0000; background: transparent;"));
    applyTexts();
}

void CInitDlg::applyTexts()
{
    setWindowTitle(QTr(StrId::ResetConfirmTitle));
    m_lblHeading->setText(QTr(StrId::ResetConfirmHeading));
    m_lblText->setText(QTr(StrId::ResetConfirmText));
    m_btnOk->setText(QTr(StrId::Ok));
    m_btnCancel->setText(QTr(StrId::ResetConfirmCancel));
    placeControls();
}

// The template's places, laid out again for the texts of the language shown. The heading and the
// line of explanation are each centred between equal margins, as a message box's text is: their
// drawn part, not the blanks they begin or end with ("Warning! "), which the template's boxes used
// for an indent; the heading's box, 64 units from the left, left its text off the centre. A line
// wider than the template's room widens the dialog, and the other controls keep their places
// about its centre.
void CInitDlg::placeControls()
{
    const DialogUnits u = DefaultDialogUnits();
    const QSize base = DluSize(kWidthDlu, kHeightDlu, u);

    m_lblText->ensurePolished();
    const QFontMetrics fm = m_lblText->fontMetrics();
    const QString text = m_lblText->text();
    const int drawn = fm.horizontalAdvance(text.trimmed());
    const int margin = DluToPixelsX(kTextMarginDlu, u);
    const int width = std::max(base.width(), drawn + 2 * margin);
    const int shift = (width - base.width()) / 2;
    setFixedSize(width, base.height());

    // A face taller than the template's line keeps the line's middle.
    const QRect line = DluRect(kTextMarginDlu, 30, kWidthDlu - kTextMarginDlu, 8, u);
    const int height = std::max(line.height(), fm.height());
    m_lblText->setGeometry(CentredLabelLeft(m_lblText->font(), text, width), line.center().y() - (height - 1) / 2,
                           fm.horizontalAdvance(text) + 2, height);

    // The heavy heading is taller than its template box: it grows about the box's middle.
    m_lblHeading->ensurePolished();
    const QString heading = m_lblHeading->text();
    const QRect box = DluRect(64, 16, 43, 8, u).adjusted(0, -4, 0, 4);
    m_lblHeading->setGeometry(CentredLabelLeft(m_lblHeading->font(), heading, width), box.y(),
                              m_lblHeading->fontMetrics().horizontalAdvance(heading) + 2, box.height());

    m_btnOk->setGeometry(DluRect(26, 50, 37, 12, u).translated(shift, 0));
    m_btnCancel->setGeometry(DluRect(107, 50, 37, 12, u).translated(shift, 0));
}

void CInitDlg::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange && m_bInitialised)
        applyTexts();
    QDialog::changeEvent(e);
}

int CInitDlg::DoModal()
{
    InitDialog();
    m_nResult = IDCANCEL;
    exec();
    return m_nResult;
}
