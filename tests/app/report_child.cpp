// A report save to be killed midway, run by the report's tests as a process of its own:
//   report_child print TARGET WHEN   prints a report of several pages into TARGET and is killed with
//                                    SIGKILL at WHEN: "page2" (while page 2 is drawn) or "placing"
//                                    (every page written, the file not yet in place)
//   report_child export TARGET ROWS  exports a workbook of ROWS rows into TARGET; the test kills it
// Exit status 3 tells a test that the job ran to its end; it leaves at once (std::_Exit), without
// the exit handlers of a sanitizer build, so a test can tell that from a failure.
#include "app/ExcelExport.h"
#include "app/ListCtrlPrint.h"
#include "controls/ListCtrlCl.h"

#include <QApplication>
#include <QPrinter>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class KilledPrint : public CListCtrlPrint {
public:
    explicit KilledPrint(std::string when) : m_when(std::move(when)) {}
    void OnPrint(QPainter &painter, CPrintJobInfo &info) override
    {
        CListCtrlPrint::OnPrint(painter, info);
        if (m_when == "page2" && info.curPage == 2)
            std::raise(SIGKILL);
    }
    void OnEndPrinting(CPrintJobInfo &info) override
    {
        CListCtrlPrint::OnEndPrinting(info);
        if (m_when == "placing")
            std::raise(SIGKILL);
    }

private:
    std::string m_when;
};

int Print(int argc, char **argv)
{
    QApplication app(argc, argv);
    CListCtrlCl list;
    list.InsertColumn(0, QStringLiteral("Args"), LVCFMT_CENTER, 110);
    list.InsertColumn(1, QStringLiteral("CH1"), LVCFMT_LEFT, 55);
    for (int r = 0; r < 400; ++r) {
        list.InsertItem(r, QStringLiteral("row %1").arg(r));
        list.SetItemText(r, 1, QStringLiteral("%1dB").arg(r));
    }
    KilledPrint job(argv[3]);
    job.m_pList = &list;
    const QString target = QString::fromLocal8Bit(argv[2]);
    job.SetPrintDialog([&](QPrinter &printer, int, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
    job.OnFilePrint();
    std::_Exit(3);
}

int Export(char **argv)
{
    const std::vector<std::string> columns{"Args", "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8", "CH9"};
    const long count = std::strtol(argv[3], nullptr, 10);
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(count));
    for (long r = 0; r < count; ++r)
        for (std::size_t c = 0; c < columns.size(); ++c)
            rows[static_cast<std::size_t>(r)].push_back(std::to_string(r * 7 + static_cast<long>(c)) + " dB");
    std::_Exit(WriteTextWorkbook(argv[2], "TQ900", columns, rows).ok ? 3 : 1);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    if (mode == "print")
        return Print(argc, argv);
    if (mode == "export")
        return Export(argv);
    return 2;
}
