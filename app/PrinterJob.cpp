#include "app/PrinterJob.h"

#include "app/UnnamedFile.h"

#include "controls/DialogPlacement.h"
#include "controls/FileDialogEx.h"
#include "controls/PrintDialogFiles.h"
#include "platform/RegularFile.h"
#include "platform/ViewServices.h"
#include "res/Strings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void ShowPrintFailure(const QString &reason)
{
    const bool cn = g_bChinese.load() != 0;
    ShowMessage(TrArgs(StrId::ReportPrintFailed, {reason.toStdString()}), MB_OK, cn ? -4 : -5);
}

// The largest print file read back for the target: far above any report.
constexpr std::size_t kPrintFileLimit = 256u << 20;

// The file the printer writes while the job runs: one of the program's own with no name in any
// folder (CUnnamedFile), written through its path under /proc. When the job has succeeded its bytes,
// read back through that path, replace the target. Nothing of a job is ever named in
// the target's folder, where its owner could swap it for a link, and a killed job leaves nothing.
class PrintFile {
public:
    explicit PrintFile(QPrinter &printer)
        : m_printer(printer), m_target(printer.outputFileName()), m_file("zk470-print")
    {
    }
    ~PrintFile() { m_printer.setOutputFileName(m_target); }
    bool ToFile() const { return !m_target.isEmpty(); }
    const QString &Target() const { return m_target; }

    // Points the printer at the unnamed file.
    bool Open(QString &error)
    {
        if (!m_file.Ok()) {
            error = QStringLiteral("%1: %2").arg(m_target, SystemError(m_file.Error()));
            return false;
        }
        m_printer.setOutputFileName(QString::fromStdString(m_file.Path()));
        return true;
    }

    // Puts the finished file in place of the target, as every file the program saves over is
    // replaced: its owner, group and mode kept, a file made read-only left as it is.
    bool Commit(QString &error)
    {
        std::vector<std::uint8_t> bytes;
        if (!m_file.ReadAll(kPrintFileLimit, bytes)) {
            error = QStringLiteral("%1: %2").arg(m_target, SystemError(m_file.Error()));
            return false;
        }
        if (bytes.empty()) {  // the printer wrote elsewhere or not at all: keep the old file
            error = QStringLiteral("%1: %2").arg(m_target, SystemError(EIO));
            return false;
        }
        errno = 0;
        const std::string_view data(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        const ReplaceStatus status = ReplaceFile(QFile::encodeName(m_target).toStdString(), data);
        if (status != ReplaceStatus::Ok) {
            const int code = status == ReplaceStatus::ReadOnly ? EACCES : (errno != 0 ? errno : EIO);
            error = QStringLiteral("%1: %2").arg(m_target, SystemError(code));
            return false;
        }
        return true;
    }

private:
    static QString SystemError(int code) { return QString::fromLocal8Bit(std::strerror(code != 0 ? code : EIO)); }

    QPrinter &m_printer;
    QString m_target;
    CUnnamedFile m_file;
};

}  // namespace

CPrinterJob::CPrinterJob() = default;
CPrinterJob::~CPrinterJob() = default;

void CPrinterJob::OnPrint(QPainter &, CPrintJobInfo &) {}
void CPrinterJob::OnEndPrinting(CPrintJobInfo &) {}
void CPrinterJob::OnBeginPrinting(CPrintJobInfo &) {}

bool CPrinterJob::OnPreparePrinting(CPrintJobInfo &info, bool preview)
{
    if (preview)
        return true;
    return DoPreparePrinting(info);
}

bool CPrinterJob::DoPreparePrinting(CPrintJobInfo &info)
{
    if (info.maxPage < info.minPage)
        info.maxPage = info.minPage;
    bool ok = false;
    if (m_dialog) {
        ok = m_dialog(*info.printer, info.minPage, info.maxPage);
    } else {
        QPrintDialog dialog(info.printer, m_parent ? m_parent : DialogOwner());
        KeepPrintDialogOffContents(dialog);
        dialog.setMinMax(info.minPage, info.maxPage);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (!ok) {
        m_outcome = Outcome::Cancelled;
        return false;
    }
    if (!info.printer->isValid()) {
        m_outcome = Outcome::Failed;
        ShowPrintFailure(info.printer->printerName());
        return false;
    }
    return true;
}

void CPrinterJob::OnPrepareDC(CPrintJobInfo &info)
{
    info.continuePrinting = info.maxPage != CPrintJobInfo::kOpenEnded || info.curPage == 1;
}

void CPrinterJob::OnFilePrint()
{
    m_outcome = Outcome::NothingToPrint;
    m_nPagesPrinted = 0;
    QPrinter printer(QPrinter::HighResolution);
    CPrintJobInfo info;
    info.printer = &printer;
    if (!OnPreparePrinting(info, false))
        return;

    // Printing into a file that the dialog did not name: ask for it.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        QFileDialog dlg(m_parent ? m_parent : DialogOwner(), QString(), QString(), QStringLiteral("PDF (*.pdf)"));
        KeepFileDialogOffContents(dlg);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        const QString file = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
                                 ? dlg.selectedFiles().first()
                                 : QString();
        if (file.isEmpty()) {
            m_outcome = Outcome::Cancelled;
            return;
        }
        printer.setOutputFileName(file);
    }
    printer.setDocName(m_strTitle);

    PrintFile file(printer);
    QString error;
    if (file.ToFile() && !file.Open(error)) {
        m_outcome = Outcome::Failed;
        ShowPrintFailure(error);
        return;
    }

    const auto pageRect = [&] { return QRect(0, 0, printer.width(), printer.height()); };
    info.drawRect = pageRect();
    OnBeginPrinting(info);

    QPainter painter;
    if (!painter.begin(&printer)) {
        OnEndPrinting(info);
        m_outcome = Outcome::Failed;
        if (file.ToFile())
            ShowPrintFailure(file.Target());
        return;
    }

    // The page range the dialog chose, within the job's.
    int start = info.minPage, end = info.maxPage;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        start = printer.fromPage();
        end = printer.toPage() > 0 ? printer.toPage() : start;
    }
    start = std::clamp(start, info.minPage, info.maxPage);
    end = std::clamp(end, info.minPage, info.maxPage);
    const int step = end >= start ? 1 : -1;
    if (end != CPrintJobInfo::kOpenEnded)
        end += step;

    bool failed = false;
    for (info.curPage = start; info.curPage != end; info.curPage += step) {
        OnPrepareDC(info);
        if (!info.continuePrinting)
            break;
        info.drawRect = pageRect();
        if (m_nPagesPrinted > 0 && !printer.newPage()) {
            failed = true;
            break;
        }
        OnPrepareDC(info);
        painter.save();
        OnPrint(painter, info);
        painter.restore();
        ++m_nPagesPrinted;
        // Keep the window alive between pages; a quitting application ends the job.
        QCoreApplication::processEvents();
        if (QCoreApplication::closingDown()) {
            failed = true;
            break;
        }
    }
    if (failed)
        printer.abort();
    const bool ended = painter.end();
    OnEndPrinting(info);
    if (failed || !ended) {
        m_outcome = Outcome::Failed;
        ShowPrintFailure(file.ToFile() ? file.Target() : printer.printerName());
        return;
    }
    if (file.ToFile() && !file.Commit(error)) {
        m_outcome = Outcome::Failed;
        ShowPrintFailure(error);
        return;
    }
    m_outcome = Outcome::Printed;
}
