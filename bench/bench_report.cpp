// Cost of the parameter report's two saves, headless, on the report as the program fills it (174
// rows, nine columns):
//
//   ReportPrintToFile  the print job into a PDF file over an older one: the pages, the print file
//                      read back and the target replaced.
//   ReportExport       the .xlsx workbook over an older one: assembled, read back, replaced.
// The counter peak_rss_mb is the process's peak resident memory after the case.

#include <benchmark/benchmark.h>

#include "app/DataViewDlg.h"
#include "app/ExcelExport.h"
#include "app/ListCtrlPrint.h"
#include "controls/ListCtrlCl.h"
#include "model/KTV_Data.h"

#include "BenchKit.h"

#include <QPrinter>
#include <QTableWidgetItem>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

CDataViewDlg &FilledReport()
{
    static CKTV_Data tree;
    static CDataViewDlg *dlg = [] {
        benchkit::OffscreenApp();
        auto *d = new CDataViewDlg;
        d->m_pKTVData = &tree;
        d->InitDialog();
        return d;
    }();
    return *dlg;
}

void BM_ReportPrintToFile(benchmark::State &state)
{
    CDataViewDlg &dlg = FilledReport();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        CListCtrlPrint job;
        job.m_pList = &dlg.List();
        job.m_strHeader = QStringLiteral("ZK-470 parameter report\r\n");
        job.m_strPageFormat = QStringLiteral("Page %1 of %2");
        job.m_strFooter = QStringLiteral("ZK-470\r\n");
        job.SetPrintDialog([&](QPrinter &printer, int, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::A4));
            return true;
        });
        job.OnFilePrint();
        if (job.LastOutcome() != CPrinterJob::Outcome::Printed)
            state.SkipWithError("the report was not printed");
    }
    state.counters["peak_rss_mb"] = benchkit::PeakRssMb();
}
BENCHMARK(BM_ReportPrintToFile)->Unit(benchmark::kMillisecond);

void BM_ReportExport(benchmark::State &state)
{
    CDataViewDlg &dlg = FilledReport();
    CListCtrlCl &list = dlg.List();
    std::vector<std::string> columns;
    for (int c = 0; c < list.columnCount(); ++c)
        columns.push_back(list.horizontalHeaderItem(c) ? list.horizontalHeaderItem(c)->text().toStdString() : std::string());
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(list.rowCount()));
    for (int r = 0; r < list.rowCount(); ++r)
        for (int c = 0; c < list.columnCount(); ++c)
            rows[static_cast<std::size_t>(r)].push_back(list.GetItemText(r, c).toStdString());
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("report.xlsx")).toStdString();
    for (auto _ : state) {
        if (!WriteTextWorkbook(file, "TQ900", columns, rows).ok)
            state.SkipWithError("the workbook was not written");
    }
    state.counters["peak_rss_mb"] = benchkit::PeakRssMb();
}
BENCHMARK(BM_ReportExport)->Unit(benchmark::kMillisecond);

}  // namespace
