// The parameter report: its rows from the records, the dialog, the workbook it exports (read back
// from the zip) and the ruled table it prints into a PDF file.
#include "app/DataViewDlg.h"
#include "app/ListCtrlPrint.h"
#include "app/ReportTable.h"
#include "app/WorkbookParts.h"

#include "controls/ListCtrlCl.h"
#include "model/Filter.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "platform/GlobalData.h"
#include "platform/RegularFile.h"
#include "platform/qt/Language.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/FileDialogProbe.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/Deadline.h"

#include <QAbstractButton>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidgetItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ---- a zip reader for the workbook: every entry's name and inflated bytes --------------------

std::uint32_t U32(const QByteArray &b, qsizetype at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t U16(const QByteArray &b, qsizetype at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

std::map<std::string, std::string> ReadZip(const QByteArray &zip)
{
    std::map<std::string, std::string> entries;
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return entries;
    const int count = U16(zip, end + 10);
    qsizetype at = U32(zip, end + 16);
    for (int i = 0; i < count && at + 46 <= zip.size() && U32(zip, at) == 0x02014b50; ++i) {
        const int method = U16(zip, at + 10);
        const std::uint32_t packed = U32(zip, at + 20), size = U32(zip, at + 24);
        const int nameLen = U16(zip, at + 28), extraLen = U16(zip, at + 30), commentLen = U16(zip, at + 32);
        const qsizetype local = U32(zip, at + 42);
        const std::string name = zip.mid(at + 46, nameLen).toStdString();
        const qsizetype data = local + 30 + U16(zip, local + 26) + U16(zip, local + 28);
        std::string out(size, '\0');
        if (method == 0) {
            out = zip.mid(data, packed).toStdString();
        } else {
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
        }
        entries[name] = out;
        at += 46 + nameLen + extraLen + commentLen;
    }
    return entries;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page count a PDF file declares.
int PdfPageCount(const QString &path)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)")).match(QString::fromLatin1(ReadAll(path)));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Prints into a PDF file instead of showing the print dialog; counts the dialogs it answered.
struct PdfDialog {
    QString file;
    int fromPage = 0, toPage = 0;
    int shown = 0;
    int pageWidth = 0;  // the printable width, in the printer's units
    int dpi = 0;
    CPrinterJob::PrintDialog Hook()
    {
        return [this](QPrinter &printer, int, int) {
            ++shown;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::A4));
            if (fromPage > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(fromPage, toPage);
            }
            pageWidth = printer.width();
            dpi = printer.logicalDpiX();
            return true;
        };
    }
};

class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        SetUiLanguage(false);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { SetUiLanguage(false); }

    QString Path(const QString &name) const { return m_dir.filePath(name); }
    QStringList FilesIn(const QString &folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    CKTV_Data m_tree;
};

}  // namespace

// ---- rows from the records --------------------------------------------------------------------

TEST_F(Report, RowLabelsKeepOneLayoutInBothLanguages)
{
    const auto en = report::RowLabels(false), zh = report::RowLabels(true);
    ASSERT_EQ(en.size(), 174u);
    ASSERT_EQ(zh.size(), 174u);
    const struct {
        int row;
        const char *en, *zh;
    } cases[] = {
        {0, "EQ1 Type", "均衡1类型"},  {3, "EQ1 Q", "均衡1Q值"},        {4, "", ""},
        {12, "EQ3 Freq", "均衡3频率"}, {71, "EQ15Gain", "均衡15增益"},  {72, "EQ15req", "均衡15频率"},
        {76, "EQ16 Gain", "均衡16增益"}, {153, "EQ31Q", "均衡31Q值"},   {154, "", ""},
        {155, "HPF_Type", "低切类型"}, {157, "HPF_Oct", "低切斜率"},    {158, "", ""},
        {159, "LPF_Type", "高切类型"}, {163, "POL", "相  位"},          {166, "IN L", "输入左"},
        {168, "Mute", "静  音"},       {171, "Attach", "响应时间"},     {172, "Release", "释放时间"},
        {173, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(en[c.row], c.en) << c.row;
        EXPECT_EQ(zh[c.row], c.zh) << c.row;
    }
}

TEST_F(Report, CellsShowEachOutputsRecordsInItsColumn)
{
    CKTV_Data &tree = m_tree;
    CKTV_OutData &out = *tree.GetOut(2);
    out.GetBand(0)->SetType(CFilter::kTypePeq);
    out.GetBand(0)->SetGainCode(260);  // +6 dB
    out.GetBand(4)->SetType(CFilter::kTypeLowShelf);
    out.SetPolarity(1);
    out.SetOn(0);

    const auto cells = report::Cells(tree);
    ASSERT_EQ(cells.size(), 174u);
    for (const auto &row : cells)
        ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(cells[163][0], "POL");
    const auto col = [&](int row) { return cells[static_cast<std::size_t>(row)][3]; };
    const CFilter &peq = *out.GetBand(0), &shelf = *out.GetBand(4);
    EXPECT_EQ(col(0), "PEQ");
    EXPECT_EQ(col(1), "6.0dB");
    EXPECT_EQ(col(2), peq.GetFreqText());
    EXPECT_EQ(col(3), peq.GetQText());  // a peaking band: its Q
    EXPECT_EQ(col(4), "");
    EXPECT_EQ(col(20), "Lo_Shf");
    EXPECT_EQ(col(23), shelf.GetShelfSlopeText());  // a shelf: its slope
    EXPECT_EQ(col(report::HpfType), out.GetHpf()->GetFamilyText());
    EXPECT_EQ(col(report::HpfFreq), out.GetHpf()->GetFreqText());
    EXPECT_EQ(col(report::LpfSlope), out.GetLpf()->GetSlopeText());
    EXPECT_EQ(col(report::Polarity), "Pol-");
    EXPECT_EQ(col(report::Delay), out.GetDelayText());
    EXPECT_EQ(col(report::Gain), out.GetGainText());
    EXPECT_EQ(col(report::InLeft), out.GetMix0Text());
    EXPECT_EQ(col(report::Mute), "OFF");
    EXPECT_EQ(col(report::Release), out.GetReleaseText());
    // The other outputs keep their own values.
    EXPECT_EQ(cells[report::Polarity][2], "Pol+");
    EXPECT_EQ(cells[report::Mute][8], tree.GetOut(7)->GetOnText());
}

// ---- the dialog -------------------------------------------------------------------------------

TEST_F(Report, DialogOpensFilledAndFollowsTheLanguage)
{
    CDataViewDlg dlg;
    dlg.m_pKTVData = &m_tree;
    dlg.InitDialog();
    CListCtrlCl &list = dlg.List();
    ASSERT_EQ(list.rowCount(), 174);
    ASSERT_EQ(list.columnCount(), 9);
    EXPECT_EQ(list.horizontalHeaderItem(0)->text(), QStringLiteral("Args"));
    EXPECT_EQ(list.horizontalHeaderItem(8)->text(), QStringLiteral("CH8"));
    EXPECT_EQ(list.GetItemText(155, 0), QStringLiteral("HPF_Type"));
    EXPECT_EQ(list.GetItemText(report::Polarity, 1), QString::fromStdString(m_tree.GetOut(0)->GetPolarityText()));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Report"));
    // The dividers cannot be dragged.
    EXPECT_EQ(list.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    SetUiLanguage(true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("参数值显示"));
    EXPECT_EQ(dlg.ExportButton()->text(), QStringLiteral("导出Excel"));
    EXPECT_EQ(list.rowCount(), 174);
    EXPECT_EQ(list.horizontalHeaderItem(0)->text(), QStringLiteral("参数"));
    EXPECT_EQ(list.GetItemText(163, 0), QStringLiteral("相  位"));
    EXPECT_EQ(list.GetItemText(report::Polarity, 1), QStringLiteral("正相"));
}

TEST_F(Report, WithoutRecordsTheListStaysEmptyAndPrintAndExportDoNothing)
{
    CDataViewDlg dlg;
    dlg.InitDialog();
    int asked = 0;
    dlg.SetFileChooser([&](const QString &, const QString &) { ++asked; return Path(QStringLiteral("x.xlsx")); });
    PdfDialog pdf{Path(QStringLiteral("x.pdf"))};
    dlg.SetPrintDialog(pdf.Hook());
    EXPECT_EQ(dlg.List().rowCount(), 0);
    dlg.ExportButton()->click();
    dlg.PrintButton()->click();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(pdf.shown, 0);
    EXPECT_TRUE(FilesIn(m_dir.path()).isEmpty());
}

// ---- the Excel export -------------------------------------------------------------------------

TEST_F(Report, ExportWritesAWorkbookWithOneTextSheetNamedTQ900)
{
    CDataViewDlg dlg;
    dlg.m_pKTVData = &m_tree;
    dlg.InitDialog();
    QString offeredFolder, offeredName;
    dlg.SetFileChooser([&](const QString &folder, const QString &name) {
        offeredFolder = folder;
        offeredName = name;
        return Path(QStringLiteral("sub/report"));  // no extension, in a folder not made yet
    });
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scoped(boxes);
    g_nViewMode = 1;
    dlg.ExportButton()->click();

    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(offeredFolder.endsWith(QStringLiteral("/MusicFile/TQ900"))) << offeredFolder.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\.xlsx$")).match(offeredName).hasMatch());
    const QString file = Path(QStringLiteral("sub/report.xlsx"));
    const QByteArray bytes = ReadAll(file);
    ASSERT_TRUE(bytes.startsWith("PK"));
    EXPECT_EQ(FilesIn(Path(QStringLiteral("sub"))), QStringList{QStringLiteral("report.xlsx")});  // no temporary left

    const auto zip = ReadZip(bytes);
    ASSERT_TRUE(zip.count("xl/workbook.xml"));
    ASSERT_TRUE(zip.count("xl/sharedStrings.xml"));
    ASSERT_TRUE(zip.count("xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(zip.count("xl/worksheets/sheet2.xml"));
    EXPECT_NE(zip.at("xl/workbook.xml").find("name=\"TQ900\""), std::string::npos);
    const std::string &strings = zip.at("xl/sharedStrings.xml");
    for (const char *text : {"Args", "CH1", "CH8", "EQ1 Type", "EQ15req", "HPF_Type", "Attach", "Pol+"})
        EXPECT_NE(strings.find(std::string("<t>") + text + "</t>"), std::string::npos) << text;
    // Row 1 holds the column names; the list's rows follow down to the release row (174), CH8's
    // attack time in I173. The blank rows stay blank.
    const std::string &sheet = zip.at("xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<c r=\"A1\" t=\"s\">"), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"A2\" t=\"s\">"), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"I173\" t=\"s\">"), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"A174\" t=\"s\">"), std::string::npos);
    EXPECT_EQ(sheet.find("r=\"A6\""), std::string::npos);
    EXPECT_EQ(sheet.find("r=\"A175\""), std::string::npos);
}

TEST_F(Report, ExportReplacesAnOldFileAndStopsOnCancelOrAnotherViewMode)
{
    CDataViewDlg dlg;
    dlg.m_pKTVData = &m_tree;
    dlg.InitDialog();
    const QString file = Path(QStringLiteral("old.xlsx"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString answer;
    int asked = 0;
    dlg.SetFileChooser([&](const QString &, const QString &) { ++asked; return answer; });

    g_nViewMode = 3;
    dlg.OnExportExcel();
    EXPECT_EQ(asked, 0);
    g_nViewMode = 2;
    dlg.OnExportExcel();  // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadAll(file), QByteArray("old"));
    answer = file;
    dlg.OnExportExcel();
    EXPECT_TRUE(ReadAll(file).startsWith("PK"));
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("old.xlsx")});
    g_nViewMode = 1;
}

TEST_F(Report, AFailedExportShowsWhyAndLeavesNothingBehind)
{
    CDataViewDlg dlg;
    dlg.m_pKTVData = &m_tree;
    dlg.InitDialog();
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scoped(boxes);

    // A folder stands where the workbook should go.
    const QString folderInTheWay = Path(QStringLiteral("taken.xlsx"));
    ASSERT_TRUE(QDir().mkpath(folderInTheWay));
    dlg.SetFileChooser([&](const QString &, const QString &) { return folderInTheWay; });
    dlg.OnExportExcel();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("taken.xlsx"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_TRUE(QFileInfo(folderInTheWay).isDir());
    EXPECT_TRUE(FilesIn(m_dir.path()).isEmpty());
}

TEST_F(Report, AnExportIntoAReadOnlyFolderShowsTheError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    CDataViewDlg dlg;
    dlg.m_pKTVData = &m_tree;
    dlg.InitDialog();
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scoped(boxes);
    const QString locked = Path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    dlg.SetFileChooser([&](const QString &, const QString &) { return locked + QStringLiteral("/r.xlsx"); });
    dlg.OnExportExcel();
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("r.xlsx"), std::string::npos);
    EXPECT_TRUE(FilesIn(locked).isEmpty());
}

// ---- printing ---------------------------------------------------------------------------------

namespace {

void FillList(CListCtrlCl &list, int rows)
{
    list.InsertColumn(0, QStringLiteral("Args"), LVCFMT_CENTER, 110);
    list.InsertColumn(1, QStringLiteral("CH1"), LVCFMT_LEFT, 55);
    list.InsertColumn(2, QStringLiteral("CH2"), LVCFMT_RIGHT, 55);
    for (int r = 0; r < rows; ++r) {
        list.InsertItem(r, QStringLiteral("row %1").arg(r));
        list.SetItemText(r, 1, QStringLiteral("%1dB").arg(r));
    }
}

}  // namespace

TEST_F(Report, PrintsTheReportAsPagesOfAScaledRuledTable)
{
    CDataViewDlg dlg;
    dlg.m_pKTVData = &m_tree;
    dlg.InitDialog();
    CListCtrlPrint job;
    job.m_pList = &dlg.List();
    job.m_strHeader = QStringLiteral("ZK-470 parameter report\r\n");
    job.m_strPageFormat = QStringLiteral("Page %1 of %2");
    job.m_strFooter = QStringLiteral("ZK-470\r\n");
    PdfDialog pdf{Path(QStringLiteral("report.pdf"))};
    job.SetPrintDialog(pdf.Hook());
    job.OnFilePrint();

    ASSERT_EQ(job.LastOutcome(), CPrinterJob::Outcome::Printed);
    EXPECT_GT(job.RowsPerPage(), 10);
    EXPECT_EQ(job.MaxPage(), 174 / job.RowsPerPage() + 1);
    EXPECT_EQ(job.PagesPrinted(), job.MaxPage());
    EXPECT_TRUE(ReadAll(pdf.file).startsWith("%PDF"));
    EXPECT_EQ(PdfPageCount(pdf.file), job.MaxPage());
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("report.pdf")});

    // The columns keep their proportions and fill the printable width less 10 mm each side.
    const auto &pos = job.ColumnPositions();
    ASSERT_EQ(pos.size(), 10u);
    EXPECT_EQ(pos[0], 0);
    const int width = pdf.pageWidth - 2 * static_cast<int>(10 * pdf.dpi / 25.4);
    EXPECT_NEAR(pos[9], width, 12);
    const double screen = dlg.List().columnWidth(0) / double(dlg.List().columnWidth(1));
    EXPECT_NEAR(pos[1] / double(pos[2] - pos[1]), screen, 0.02);
}

TEST_F(Report, PrintingOverAFileKeepsItsModeAndLeavesAReadOnlyOneAlone)
{
    CDataViewDlg dlg;
    dlg.m_pKTVData = &m_tree;
    dlg.InitDialog();
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scoped(boxes);
    struct Case {
        mode_t mode;
        bool replaced;
    };
    for (const Case c : {Case{0640, true}, Case{0604, true}, Case{0444, false}}) {
        const QString file = Path(QStringLiteral("old-%1.pdf").arg(c.mode, 0, 8));
        const QByteArray oldBytes("an older report");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldBytes);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        CListCtrlPrint job;
        job.m_pList = &dlg.List();
        PdfDialog pdf{file};
        job.SetPrintDialog(pdf.Hook());
        job.OnFilePrint();

        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.mode;
        if (c.replaced) {
            EXPECT_EQ(job.LastOutcome(), CPrinterJob::Outcome::Printed) << std::oct << c.mode;
            EXPECT_TRUE(ReadAll(file).startsWith("%PDF"));
        } else {
            EXPECT_EQ(job.LastOutcome(), CPrinterJob::Outcome::Failed);
            EXPECT_EQ(ReadAll(file), oldBytes);
            ASSERT_FALSE(boxes.Shown().empty());
            EXPECT_NE(boxes.Shown().back().text.find("old-444.pdf"), std::string::npos) << boxes.Shown().back().text;
        }
    }
    // No temporary file is left beside them.
    EXPECT_EQ(FilesIn(m_dir.path()).size(), 3);
}

TEST_F(Report, PrintingAnExactMultipleOfAPageAddsAPageOfEmptyRows)
{
    CListCtrlCl probeList;
    FillList(probeList, 1);
    CListCtrlPrint probe;
    probe.m_pList = &probeList;
    PdfDialog first{Path(QStringLiteral("probe.pdf"))};
    probe.SetPrintDialog(first.Hook());
    probe.OnFilePrint();
    const int perPage = probe.RowsPerPage();
    ASSERT_GT(perPage, 1);
    EXPECT_EQ(probe.PagesPrinted(), 1);

    CListCtrlCl list;
    FillList(list, 2 * perPage);
    CListCtrlPrint job;
    job.m_pList = &list;
    PdfDialog pdf{Path(QStringLiteral("two.pdf"))};
    job.SetPrintDialog(pdf.Hook());
    job.OnFilePrint();
    EXPECT_EQ(job.MaxPage(), 3);
    EXPECT_EQ(PdfPageCount(pdf.file), 3);

    // A page range prints only those pages.
    CListCtrlPrint range;
    range.m_pList = &list;
    PdfDialog some{Path(QStringLiteral("range.pdf")), 2, 3};
    range.SetPrintDialog(some.Hook());
    range.OnFilePrint();
    EXPECT_EQ(range.PagesPrinted(), 2);
    EXPECT_EQ(PdfPageCount(some.file), 2);
}

TEST_F(Report, NothingIsPrintedWithoutRowsOrColumnsOrAfterCancel)
{
    CListCtrlCl empty;
    CListCtrlCl noColumns;
    noColumns.setRowCount(3);
    CListCtrlPrint job;
    PdfDialog pdf{Path(QStringLiteral("none.pdf"))};
    job.SetPrintDialog(pdf.Hook());
    for (CListCtrlCl *list : {static_cast<CListCtrlCl *>(nullptr), &empty, &noColumns}) {
        job.m_pList = list;
        job.OnFilePrint();
        EXPECT_EQ(job.LastOutcome(), CPrinterJob::Outcome::NothingToPrint);
    }
    EXPECT_EQ(pdf.shown, 0);

    CListCtrlCl list;
    FillList(list, 5);
    job.m_pList = &list;
    job.SetPrintDialog([](QPrinter &, int, int) { return false; });
    job.OnFilePrint();
    EXPECT_EQ(job.LastOutcome(), CPrinterJob::Outcome::Cancelled);
    EXPECT_TRUE(FilesIn(m_dir.path()).isEmpty());
}

TEST_F(Report, PrintingIntoAFileThatCannotBeWrittenShowsWhy)
{
    CListCtrlCl list;
    FillList(list, 5);
    CListCtrlPrint job;
    job.m_pList = &list;
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scoped(boxes);
    PdfDialog pdf{Path(QStringLiteral("missing/folder/out.pdf"))};
    job.SetPrintDialog(pdf.Hook());
    job.OnFilePrint();
    EXPECT_EQ(job.LastOutcome(), CPrinterJob::Outcome::Failed);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("out.pdf"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_TRUE(FilesIn(m_dir.path()).isEmpty());
}

// ---- printing and exporting into a user's folder; killed midway ------------------------------

namespace {

// A print job that, once every page is written and before the report is put in place (the
// moment a file read back by name could be swapped), acts as the user who owns the target's
// folder: every entry there but the target becomes a link to a file only root may read.
class SwappingPrint : public CListCtrlPrint {
public:
    std::function<void()> beforePlacing;
    void OnEndPrinting(CPrintJobInfo &info) override
    {
        CListCtrlPrint::OnEndPrinting(info);
        if (beforePlacing)
            beforePlacing();
    }
};

constexpr uid_t kUser = 65534;  // nobody: the folder's owner in a root run

}  // namespace

TEST_F(Report, PrintingIntoAUsersFolderPutsOnlyTheReportThere)
{
    const bool root = ::geteuid() == 0;
    const QString folder = Path(QStringLiteral("user"));
    ASSERT_TRUE(QDir().mkpath(folder));
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kUser, kUser), 0);
    }
    const QByteArray secret = QByteArray("ROOT-ONLY ").repeated(400);
    const QString secretFile = Path(QStringLiteral("root-only"));
    {
        QFile f(secretFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(secret);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(secretFile).constData(), 0600), 0);

    CListCtrlCl list;
    FillList(list, 120);
    const QString target = folder + QStringLiteral("/report.pdf");
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an older report" : "a new report");
        QFile::remove(target);
        if (existing) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("an older report");
            f.close();
            if (root) {
                ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kUser, kUser), 0);
            }
        }
        SwappingPrint job;
        job.m_pList = &list;
        PdfDialog pdf{target};
        job.SetPrintDialog(pdf.Hook());
        QStringList named;  // what the folder held while the report waited to be put in place
        job.beforePlacing = [&] {
            named = FilesIn(folder);
            for (const QString &name : named) {
                if (name == QStringLiteral("report.pdf"))
                    continue;
                const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
                ::unlink(path.constData());
                ASSERT_EQ(::symlink(QFile::encodeName(secretFile).constData(), path.constData()), 0);
            }
        };
        job.OnFilePrint();

        ASSERT_EQ(job.LastOutcome(), CPrinterJob::Outcome::Printed);
        EXPECT_EQ(named.join(QLatin1Char(' ')).toStdString(), existing ? "report.pdf" : "");
        const QByteArray bytes = ReadAll(target);
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
        EXPECT_FALSE(bytes.contains("ROOT-ONLY"));
        EXPECT_EQ(PdfPageCount(target), job.MaxPage());
        EXPECT_EQ(FilesIn(folder).join(QLatin1Char(' ')).toStdString(), "report.pdf");
        if (existing && root) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, kUser);  // still the user's report
        }
    }
}

namespace {

// Starts the report child (tests/app/report_child.cpp) with TMPDIR set to `tmp` and the variables
// `vars` ("NAME=value") set too; the rest of the environment is this process's.
pid_t StartReportChild(const std::vector<std::string> &args, const QString &tmp,
                       const std::vector<std::string> &vars = {})
{
    std::vector<std::string> env{"TMPDIR=" + QFile::encodeName(tmp).toStdString()};
    env.insert(env.end(), vars.begin(), vars.end());
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string_view var(*e);
        if (std::none_of(env.begin(), env.end(), [&](const std::string &set) {
                return var.substr(0, var.find('=') + 1) == std::string_view(set).substr(0, set.find('=') + 1);
            }))
            env.emplace_back(var);
    }
    std::vector<std::string> argv{ZK_REPORT_CHILD};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto pointers = [](std::vector<std::string> &strings) {
        std::vector<char *> out;
        for (std::string &s : strings)
            out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char *> argvp = pointers(argv), envp = pointers(env);
    pid_t pid = -1;
    return ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, argvp.data(), envp.data()) == 0 ? pid : -1;
}

// Whether the child is still there, without reaping it.
bool Running(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// The child's wait status once it has ended; -1 when it has not ended within `ms`: it is then
// killed, so that a child that waits for good fails the test instead of hanging it.
int WaitForChild(pid_t pid, int ms)
{
    QDeadlineTimer deadline(ms);
    int status = 0;
    while (Running(pid) && !deadline.hasExpired())
        ::usleep(1000);
    const bool ended = !Running(pid);
    if (!ended)
        ::kill(pid, SIGKILL);
    return ::waitpid(pid, &status, 0) == pid && ended ? status : -1;
}

bool RanToItsEnd(int status)
{
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 3;
}

// Every name made in a folder (created, or moved in) from now on, also those removed again at once.
class FolderWatch {
public:
    explicit FolderWatch(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_ok = m_fd >= 0 &&
               ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) >= 0;
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;
    bool Ok() const { return m_ok; }

    // The names made since the last call (all of them, or "(events lost)" when the queue overflowed).
    std::string Made()
    {
        std::string names;
        alignas(inotify_event) char buf[64 * 1024];
        ssize_t n = 0;
        while ((n = ::read(m_fd, buf, sizeof buf)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buf + at);
                const std::string name = event->mask & IN_Q_OVERFLOW ? "(events lost)" : event->name;
                names += (names.empty() ? "" : " ") + name;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
    bool m_ok = false;
};

// Whether process `pid` holds an flock on the file or folder `path` (/proc/locks names the holder
// and the inode).
bool HoldsFlock(pid_t pid, const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino);
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, holder, where;
        fields >> number >> kind;
        if (kind == "->")  // a waiter
            continue;
        fields >> advisory >> mode >> holder >> where;
        if (kind == "FLOCK" && holder == std::to_string(pid) && where.size() > inode.size() &&
            where.compare(where.size() - inode.size(), inode.size(), inode) == 0)
            return true;
    }
    return false;
}

// Whether the process has a file open that it is writing for a save: a file of its own with no
// name (memfd), or one in one of `folders`, that holds bytes already.
bool WritesASaveFile(pid_t pid, const QStringList &folders)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString link = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
        bool ours = link.startsWith(QStringLiteral("/memfd:"));
        for (const QString &folder : folders)
            ours = ours || link.startsWith(folder + QLatin1Char('/'));
        struct stat st {};
        const QByteArray path = QFile::encodeName(fds + QLatin1Char('/') + fd);
        if (ours && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            return true;
    }
    return false;
}

// The folders in `parts`, each an export's own.
QStringList ExportFolders(const QString &parts)
{
    return QDir(parts).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Starts an export into `target` and stops it (SIGSTOP) while it holds its own folder in the
// folder of workbook parts `parts`, before it has put any part into the workbook: the pid, and
// that folder in `held`. A child that gets further first on a busy machine is let go and started
// again with a larger workbook. -1 when none could be stopped in time.
pid_t StopAnExportThatHoldsItsParts(const QString &target, const QString &tmp, const QString &parts, QString &held,
                                    const std::vector<std::string> &vars = {})
{
    const auto holding = [&](pid_t pid) {
        for (const QString &name : ExportFolders(parts))
            if (HoldsFlock(pid, QFile::encodeName(parts + QLatin1Char('/') + name).toStdString()))
                return parts + QLatin1Char('/') + name;
        return QString();
    };
    for (int rows = 20000; rows <= 320000; rows *= 2) {
        const pid_t pid =
            StartReportChild({"export", QFile::encodeName(target).toStdString(), std::to_string(rows)}, tmp, vars);
        if (pid <= 0)
            return -1;
        QDeadlineTimer deadline(kTestDeadlineMs);
        while (holding(pid).isEmpty() && Running(pid) && !deadline.hasExpired())
            ::usleep(500);
        ::kill(pid, SIGSTOP);
        int status = 0;
        if (::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status) && !(held = holding(pid)).isEmpty() &&
            !WritesASaveFile(pid, {}))
            return pid;
        ::kill(pid, SIGCONT);
        if (WIFSTOPPED(status))
            WaitForChild(pid, kTestDeadlineMs);
    }
    return -1;
}

}  // namespace

// A print or an export killed midway leaves the older file whole and nothing else: nothing beside
// the target, and nothing ever made in the temporary folder, not even for a moment. What a killed
// export can leave in the program's own folder of workbook parts (a part's file, named for a
// moment) goes with the next export.
TEST_F(Report, AKilledPrintOrExportLeavesNothingBehind)
{
    const QString parts = QString::fromStdString(WorkbookPartsFolder());
    ASSERT_FALSE(parts.isEmpty());
    const struct {
        const char *name;
        const char *job;
        const char *when;  // where the child kills itself; none: the test kills it
    } cases[] = {
        {"report.pdf", "print", "page2"},
        {"report.pdf", "print", "placing"},
        {"report.xlsx", "export", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.job) + " " + (c.when ? c.when : "killed by the test"));
        // The test kills an export once it has written part of its work file. Should a busy machine
        // let the export end first, it is tried again with a larger workbook.
        bool killed = false;
        for (int rows = 20000; !killed && rows <= 160000; rows *= 2) {
            QTemporaryDir dir, tmp;
            ASSERT_TRUE(dir.isValid() && tmp.isValid());
            FolderWatch tmpWatch(tmp.path());
            ASSERT_TRUE(tmpWatch.Ok());
            const QString target = dir.filePath(QString::fromLatin1(c.name));
            {
                QFile f(target);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("an older file");
            }
            const std::string last = c.when ? std::string(c.when) : std::to_string(rows);
            const pid_t pid = StartReportChild({c.job, QFile::encodeName(target).toStdString(), last}, tmp.path());
            ASSERT_GT(pid, 0);
            if (c.when == nullptr) {
                QDeadlineTimer deadline(kTestDeadlineMs);
                while (!WritesASaveFile(pid, {dir.path(), tmp.path()}) && !deadline.hasExpired() && Running(pid))
                    ::usleep(500);
                ::kill(pid, SIGKILL);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            if (!killed && c.when == nullptr && WIFEXITED(status) && WEXITSTATUS(status) == 3)
                continue;  // ended before the kill
            ASSERT_TRUE(killed) << "the child ended with status " << status;

            EXPECT_EQ(FilesIn(dir.path()).join(QLatin1Char(' ')).toStdString(), c.name);
            EXPECT_EQ(ReadAll(target).toStdString(), "an older file");
            EXPECT_EQ(tmpWatch.Made(), "");

            if (std::string(c.job) == "export") {
                // The killed export's own folder of parts is left, here with the file of a part
                // that had its name at the kill; the next export removes them.
                const QStringList left = ExportFolders(parts);
                ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
                ASSERT_TRUE(QFile(parts + QLatin1Char('/') + left[0] + QStringLiteral("/tmp.Kq3ZtWn8Rb"))
                                .open(QIODevice::WriteOnly));
                const QString next = dir.filePath(QStringLiteral("next.xlsx"));
                const int nextStatus = WaitForChild(
                    StartReportChild({"export", QFile::encodeName(next).toStdString(), "10"}, tmp.path()), kTestDeadlineMs);
                EXPECT_TRUE(RanToItsEnd(nextStatus)) << "the next export ended with status " << nextStatus;
                EXPECT_TRUE(ReadAll(next).startsWith("PK"));
                EXPECT_TRUE(QDir(parts).isEmpty()) << QDir(parts).entryList().join(QLatin1Char(' ')).toStdString();
                EXPECT_EQ(tmpWatch.Made(), "");
            }
        }
        EXPECT_TRUE(killed);
    }
}

// Exports of several instances run side by side in the folder of workbook parts: one that starts
// while another runs neither waits for it nor removes anything of the running one's, which still
// writes its whole workbook and then clears its own folder.
TEST_F(Report, AnExportBesideARunningOneNeitherWaitsForItNorTouchesItsParts)
{
    const QString parts = QString::fromStdString(WorkbookPartsFolder());
    QTemporaryDir dir, tmp;
    ASSERT_TRUE(dir.isValid() && tmp.isValid());

    const QString running = dir.filePath(QStringLiteral("running.xlsx"));
    QString held;
    const pid_t pid = StopAnExportThatHoldsItsParts(running, tmp.path(), parts, held);
    ASSERT_GT(pid, 0) << "no export could be stopped while it held its folder of parts";
    const QString named = held + QStringLiteral("/tmp.Pw7Hc2Lx9D");  // a part the running export has named
    ASSERT_TRUE(QFile(named).open(QIODevice::WriteOnly));
    const QString beside = dir.filePath(QStringLiteral("beside.xlsx"));
    const int besideStatus =
        WaitForChild(StartReportChild({"export", QFile::encodeName(beside).toStdString(), "10"}, tmp.path()), kTestDeadlineMs);
    EXPECT_TRUE(RanToItsEnd(besideStatus)) << "an export beside a running one ended with status " << besideStatus
                                           << " (-1: it waited for the running one)";
    EXPECT_TRUE(ReadAll(beside).startsWith("PK"));
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_EQ(ExportFolders(parts), QStringList{QFileInfo(held).fileName()});

    ::kill(pid, SIGCONT);
    const int runningStatus = WaitForChild(pid, kTestDeadlineMs);
    EXPECT_TRUE(RanToItsEnd(runningStatus)) << "the running export ended with status " << runningStatus;
    const auto zip = ReadZip(ReadAll(running));
    EXPECT_TRUE(zip.count("xl/worksheets/sheet1.xml") && zip.count("xl/sharedStrings.xml"));
    EXPECT_TRUE(QDir(parts).isEmpty()) << QDir(parts).entryList().join(QLatin1Char(' ')).toStdString();
}

// A parts folder that other users may write to (they could read the parts or plant names there)
// is not taken: the parts go into the one in the cache folder, and still nothing into $TMPDIR.
TEST_F(Report, AnExportKeepsItsPartsOutOfAFolderOthersMayWriteTo)
{
    QTemporaryDir dir, tmp;
    ASSERT_TRUE(dir.isValid() && tmp.isValid());
    const QString runtime = dir.filePath(QStringLiteral("run")), cache = dir.filePath(QStringLiteral("cache"));
    const QString shared = runtime + QStringLiteral("/ZK-470/workbook-parts");
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(cache));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    FolderWatch intoShared(shared), intoTmp(tmp.path());
    ASSERT_TRUE(intoShared.Ok() && intoTmp.Ok());

    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    const std::vector<std::string> vars{"XDG_RUNTIME_DIR=" + QFile::encodeName(runtime).toStdString(),
                                        "XDG_CACHE_HOME=" + QFile::encodeName(cache).toStdString()};
    const int status = WaitForChild(
        StartReportChild({"export", QFile::encodeName(target).toStdString(), "10"}, tmp.path(), vars), kTestDeadlineMs);
    EXPECT_TRUE(RanToItsEnd(status)) << "the export ended with status " << status;
    EXPECT_TRUE(ReadAll(target).startsWith("PK"));
    EXPECT_EQ(intoShared.Made(), "");
    EXPECT_EQ(intoTmp.Made(), "");
    EXPECT_TRUE(QFileInfo(cache + QStringLiteral("/ZK-470/workbook-parts")).isDir());
}

// Run as root with the runtime folder of a user, an export keeps writing its parts into the folder
// it opened when the user swaps that folder for a link to a folder of root's meanwhile: nothing is
// ever made in root's folder, and neither that export nor the next one removes anything there.
TEST_F(Report, AnExportAsRootKeepsItsPartsInTheFolderItOpenedWhenTheUserSwapsIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the user's swap matters to root's runs";
    QTemporaryDir dir, tmp;
    ASSERT_TRUE(dir.isValid() && tmp.isValid());
    const QString runtime = dir.filePath(QStringLiteral("run-user"));
    const QString rootOnly = dir.filePath(QStringLiteral("root-only"));
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(rootOnly));
    ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), kUser, kUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(rootOnly).constData(), 0700), 0);
    ASSERT_TRUE(QFile(rootOnly + QStringLiteral("/tmp.RootsOwnFile")).open(QIODevice::WriteOnly));
    const std::vector<std::string> vars{"XDG_RUNTIME_DIR=" + QFile::encodeName(runtime).toStdString()};
    const QString parts = runtime + QStringLiteral("/ZK-470/workbook-parts");

    const QString target = dir.filePath(QStringLiteral("report.xlsx"));
    QString held;
    const pid_t pid = StopAnExportThatHoldsItsParts(target, tmp.path(), parts, held, vars);
    ASSERT_GT(pid, 0) << "no export could be stopped while it held its folder of parts";
    // The folders it made are the user's, who now puts a link to root's folder in its own's place.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(held).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
    const QString moved = runtime + QStringLiteral("/moved-away");
    ASSERT_EQ(::rename(QFile::encodeName(held).constData(), QFile::encodeName(moved).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(rootOnly).constData(), QFile::encodeName(held).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(held).constData(), kUser, kUser), 0);
    FolderWatch intoRoots(rootOnly), intoMoved(moved);
    ASSERT_TRUE(intoRoots.Ok() && intoMoved.Ok());

    ::kill(pid, SIGCONT);
    const int status = WaitForChild(pid, kTestDeadlineMs);
    EXPECT_TRUE(RanToItsEnd(status)) << "the export ended with status " << status;
    EXPECT_TRUE(ReadAll(target).startsWith("PK"));
    EXPECT_NE(intoMoved.Made(), "") << "the export wrote no part after the swap";
    const QString next = dir.filePath(QStringLiteral("next.xlsx"));
    const int nextStatus = WaitForChild(
        StartReportChild({"export", QFile::encodeName(next).toStdString(), "10"}, tmp.path(), vars), kTestDeadlineMs);
    EXPECT_TRUE(RanToItsEnd(nextStatus)) << "the next export ended with status " << nextStatus;
    EXPECT_EQ(intoRoots.Made(), "");
    EXPECT_EQ(QDir(rootOnly).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString(), "tmp.RootsOwnFile");
}

// Qt's print dialog lists files for its output box's completer and its "..." button by their names:
// a file whose bytes start like a PNG picture, under a name of no known type, is not listed as a
// picture, and typing "/proc/" leaves the dialog responsive. The button's dialog puts the chosen
// path into the box.
TEST_F(Report, ThePrintDialogsFileBoxAndBrowseButtonListFilesByNameOnly)
{
    const QString file = Path(QStringLiteral("looks-like-a-picture.out"));
    {
        static const char pngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngStart, sizeof pngStart - 1);
    }
    const QMimeDatabase mimes;
    const QString png = mimes.mimeTypeForName(QStringLiteral("image/png")).comment();
    const QString byName = mimes.mimeTypeForFile(file, QMimeDatabase::MatchExtension).comment();
    if (mimes.mimeTypeForFile(file).comment() != png || byName == png)
        GTEST_SKIP() << "this system's MIME database does not know PNG by its contents";

    // The type a file model lists for the file, once it has looked at it.
    const auto listedType = [&](QFileSystemModel *model) {
        if (model == nullptr)
            return QString();
        QString type;
        WaitUntil([&] { return !(type = model->type(model->index(file))).isEmpty(); }, kTestDeadlineMs);
        return type;
    };

    CListCtrlCl list;
    FillList(list, 5);
    CListCtrlPrint job;
    job.m_pList = &list;
    QString boxType, browseType, boxAfterBrowse;
    bool responsive = false, browseSaved = false;
    // The button's file dialog: its listing, then the file chosen as a user chooses it: the path
    // typed into the name box once the dialog is the active window with the box focused, then Save.
    // The dialog treats text that is set while the box has no focus as a selection made elsewhere
    // (selectFile leaves a focused box alone; typing into an unfocused one selects each folder on
    // the way), and when its window is activated depends on the machine's load. A dialog that stays
    // open is closed, and the test fails instead of waiting for good.
    QTimer browsePoll;
    QObject::connect(&browsePoll, &QTimer::timeout, [&] {
        auto *browse = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (browse == nullptr)
            return;
        browsePoll.stop();
        browseType = listedType(browse->findChild<QFileSystemModel *>());
        auto *name = browse->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = browse->findChild<QDialogButtonBox *>();
        if (name != nullptr && buttons != nullptr &&
            WaitUntil([&] { return QApplication::activeWindow() == browse && name->hasFocus(); }, kTestDeadlineMs)) {
            name->clear();
            QTest::keyClicks(name, file);
            for (QAbstractButton *button : buttons->buttons())
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole && button->isEnabled())
                    button->click();
        }
        browseSaved = !browse->isVisible() && browse->result() == QDialog::Accepted;
        if (browse->isVisible())
            browse->reject();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        poll.stop();
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        auto *button = dialog->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
        if (box != nullptr && button != nullptr && box->completer() != nullptr) {
            auto *model = qobject_cast<QFileSystemModel *>(box->completer()->model());
            boxType = listedType(model);
            responsive = !KernelLogReadable() || TypingProcKeepsTheBoxResponsive(dialog, box, model);
            browsePoll.start(10);
            button->click();
            boxAfterBrowse = box->text();
        }
        dialog->reject();
    });
    poll.start(10);
    {
        CHangWatchdog watchdog(std::chrono::minutes(5), "the print dialog or the file dialog of its \"...\" button "
                                                        "was never answered: it did not come up as the modal window");
        job.OnFilePrint();
    }

    EXPECT_EQ(job.LastOutcome(), CPrinterJob::Outcome::Cancelled);
    EXPECT_EQ(boxType.toStdString(), byName.toStdString());
    EXPECT_EQ(browseType.toStdString(), byName.toStdString());
    EXPECT_TRUE(responsive);
    EXPECT_TRUE(browseSaved) << "the \"...\" button's file dialog was not focused, or stayed open after Save with a "
                                "file's path typed";
    EXPECT_EQ(boxAfterBrowse.toStdString(), file.toStdString());
}
