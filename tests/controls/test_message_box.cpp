// The message box: title by code and language, button labels and layout by type, the result of
// every way out, the self-close, and the service that routes ShowMessage from any thread. The
// factory-reset question's heading and text are measured beside the boxes' texts, on screens of
// 100 %, 200 %, 150 % and 179/96 (a 2256-pixel laptop at 200 % brought down to fit the window).

#include "controls/InitDlg.h"
#include "controls/MessageBox.h"

#include "platform/GlobalData.h"
#include "platform/qt/WndTimers.h"
#include "tests/platform/qt/ScreensApp.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/Deadline.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {

// The first screen, where every window opens, is at 100 %.
QApplication &App()
{
    return ScreensApp({{"s100", 96}, {"s200", 192}, {"s150", 144}, {"s186", 179}});
}

struct LanguageScope {
    explicit LanguageScope(bool chinese) : saved(g_bChinese.load()) { g_bChinese = chinese ? 1 : 0; }
    ~LanguageScope() { g_bChinese = saved; }
    int saved;
};

TEST(MessageBox, TitleByCodeAndLanguage)
{
    App();
    struct Case {
        int code;
        bool chinese;
        const char *title;
        bool closes;
    } cases[] = {
        {0, false, "caption", false},     {0, true, "caption", false},
        {2000, false, "Prompting", true}, {2000, true, "提示", true},
        {2001, false, "Warning", true},   {2001, true, "警告", true},
        {-2, false, "提示", false},       {-3, true, "Prompting", false},
        {-4, false, "警告", false},       {-5, true, "Warning", false},
        {1500, false, "caption", true},   {-7, true, "caption", false},
    };
    for (const auto &c : cases) {
        LanguageScope lang(c.chinese);
        CMessageBox box("text", MB_OK, "caption", c.code);
        box.InitDialog();
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.title)) << c.code << " " << c.chinese;
        EXPECT_EQ(box.CloseTimerActive(), c.closes) << c.code;
    }
    // Through SetMessage the caption is always the product name.
    CMessageBox box(nullptr);
    box.SetMessage("text", MB_OK, "ignored", 0);
    box.InitDialog();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("ZK-470"));
}

TEST(MessageBox, LabelsAndLayoutByType)
{
    App();
    struct Case {
        unsigned type;
        bool chinese;
        const char *ok;  // nullptr: hidden
        const char *cancel;
    } cases[] = {
        {MB_OK, true, "确定", nullptr},         {MB_OK, false, "OK", nullptr},
        {MB_OKCANCEL, true, "确定", "取消"},    {MB_OKCANCEL, false, "OK", "Cancel"},
        {MB_YESNO, true, "是", "否"},           {MB_YESNO, false, "YES", "NO"},
        {6, true, nullptr, "退出"},             {6, false, nullptr, "Quit"},
        {MB_YESNO | MB_ICONWARNING, true, "OK", "Cancel"},  // icon types keep the template labels
    };
    for (const auto &c : cases) {
        LanguageScope lang(c.chinese);
        CMessageBox box("text", c.type, "caption", 0);
        box.show();
        EXPECT_EQ(box.OkButton()->isVisible(), c.ok != nullptr) << c.type;
        EXPECT_EQ(box.CancelButton()->isVisible(), c.cancel != nullptr) << c.type;
        if (c.ok) {
            EXPECT_EQ(box.OkButton()->text(), QString::fromUtf8(c.ok)) << c.type;
        }
        if (c.cancel) {
            EXPECT_EQ(box.CancelButton()->text(), QString::fromUtf8(c.cancel)) << c.type;
        }
        if (!c.ok || !c.cancel) {  // the single button is centred
            QPushButton *b = c.ok ? box.OkButton() : box.CancelButton();
            EXPECT_EQ(b->x(), (box.width() - b->width()) / 2) << c.type;
        }
        EXPECT_EQ(box.TextLabel()->text(), QStringLiteral("text"));
        EXPECT_TRUE(box.TextLabel()->alignment() & Qt::AlignHCenter);
        box.hide();
    }
}

// Runs of Latin letters, digits and signs (version names, numbers, addresses, file names): a line
// never ends inside one that fits a line. Chinese characters and spaces separate them.
const QRegularExpression kRun(QStringLiteral("[^\\s\\x{2E80}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FF00}-\\x{FFEF}]+"));

// The leftmost and rightmost columns of text on the box's ground between rows top and bottom,
// the box's edge (two pixels) left out; {-1, -1} without text. With `red`, only red text counts.
std::pair<int, int> InkColumns(const QImage &img, int top, int bottom, QColor ground, bool red = false)
{
    int left = -1, right = -1;
    for (int y = std::max(top, 2); y <= std::min(bottom, img.height() - 3); ++y) {
        for (int x = 2; x < img.width() - 2; ++x) {
            const QColor c = img.pixelColor(x, y);
            const bool ink = red ? c.red() - std::max(c.green(), c.blue()) > 48
                                 : std::abs(c.lightness() - ground.lightness()) > 48;
            if (ink) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// Lays `text` out in a box and checks what a user sees: every line inside the frame with a
// margin, the box tall enough for all of them, no line ending inside a run that fits a line, and
// every character of the text shown in its order.
void ExpectTextInsideFrame(const std::string &name, const std::string &utf8)
{
    const QString text = QString::fromStdString(utf8);
    CMessageBox box(utf8, MB_OKCANCEL, "caption", 0);
    box.InitDialog();
    const QLabel *label = box.TextLabel();
    const QFontMetrics fm(label->font());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    const int width = label->width();
    SCOPED_TRACE(name + ": " + label->text().toStdString());

    constexpr int kMargin = 8;
    EXPECT_GE(label->x(), kMargin) << "a margin on the left";
    EXPECT_LE(label->geometry().right(), box.width() - 1 - kMargin) << "a margin on the right";
    for (const QString &line : lines)
        EXPECT_LE(fm.horizontalAdvance(line), width) << line.toStdString();
    EXPECT_GE(label->height(), int(lines.size()) * fm.height()) << "the box grew to hold every line";
    EXPECT_LE(label->geometry().bottom(), box.OkButton()->y());
    EXPECT_LE(box.OkButton()->geometry().bottom(), box.height() - 1);

    // What is drawn: the words keep the margin from the frame.
    const QImage img = box.grab().toImage();
    const qreal dpr = img.devicePixelRatio();
    const auto [inkLeft, inkRight] = InkColumns(img, int(label->y() * dpr), int((label->geometry().bottom() + 1) * dpr) - 1,
                                                box.palette().color(QPalette::Window));
    if (!text.trimmed().isEmpty()) {
        EXPECT_GE(inkLeft, (kMargin - 1) * dpr) << "no letter cut or drawn on the frame";
        EXPECT_LE(inkRight, (box.width() - kMargin) * dpr);
    }

    // Each line is the next piece of the text; only spaces and line feeds lie between them. A line
    // that ends on a space leaves no room for the next line's first word.
    qsizetype pos = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (i + 1 < lines.size() && !lines[i + 1].isEmpty() && lines[i + 1][0].unicode() < 0x2E80) {
            const qsizetype lineAt = text.indexOf(line, pos);
            const qsizetype nextAt = text.indexOf(lines[i + 1], lineAt + line.size());
            const QString gap = text.mid(lineAt + line.size(), nextAt - lineAt - line.size());
            if (lineAt >= 0 && nextAt >= 0 && gap == QStringLiteral(" ")) {
                const QString word = lines[i + 1].section(QLatin1Char(' '), 0, 0);
                EXPECT_GT(fm.horizontalAdvance(line + gap + word), width)
                    << "\"" << word.toStdString() << "\" would fit after \"" << line.toStdString() << "\"";
            }
        }
        const qsizetype at = text.indexOf(line, pos);
        ASSERT_GE(at, 0) << "line \"" << line.toStdString() << "\" is not the text's";
        EXPECT_TRUE(text.mid(pos, at - pos).trimmed().isEmpty()) << "text left out before " << line.toStdString();
        const qsizetype end = at + line.size();
        if (end < text.size() && !text[end].isSpace() && end > 0 && !text[end - 1].isSpace()) {
            for (auto it = kRun.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch run = it.next();
                if (run.capturedStart() < end && end < run.capturedEnd()) {
                    EXPECT_GT(fm.horizontalAdvance(run.captured()), width)
                        << "the line ends inside \"" << run.captured().toStdString() << "\"";
                }
            }
        }
        pos = end;
    }
    EXPECT_TRUE(text.mid(pos).trimmed().isEmpty()) << "text left out at the end";
}

TEST(MessageBox, EveryMessageStaysInsideItsFrameAndBreaksBetweenWords)
{
    App();
    for (const bool cn : {false, true}) {
        LanguageScope lang(cn);
        for (const msgtext::Message &m : msgtext::EveryMessageBoxText(cn))
            ExpectTextInsideFrame(std::string(cn ? "zh " : "en ") + m.name, m.text);
        // Every other text of the table too, should a box ever show it.
        for (const StrEntry &row : StringTable())
            ExpectTextInsideFrame("table row " + std::to_string(int(row.id)), TrArgs(row.id, cn, {"12", "34"}));
    }
}

// What is drawn of a text is as far from the frame's left edge as from its right, in both
// languages and at every screen's scale: the boxes' texts, and the factory-reset question's red
// heading and its line, in the dialog font and in wider faces, which widen the question's dialog.
TEST(MessageBox, TextsAreCentredBetweenEqualMargins)
{
    App();
    // The dialog shown on a screen, and what is drawn of a label of it measured on its picture.
    const auto show = [](QDialog &dialog, QScreen *screen) {
        dialog.move(screen->geometry().topLeft() + QPoint(40, 40));
        dialog.show();
        EXPECT_TRUE(WaitUntil([&] { return dialog.screen() == screen; }, kTestDeadlineMs)) << screen->name().toStdString();
        return dialog.grab().toImage();
    };
    const auto expectCentred = [](const std::string &name, const QImage &img, const QDialog &dialog, const QLabel *text,
                                  bool red = false) {
        const qreal dpr = img.devicePixelRatio();
        const auto [left, right] = InkColumns(img, int(text->y() * dpr), int((text->geometry().bottom() + 1) * dpr) - 1,
                                              dialog.palette().color(QPalette::Window), red);
        ASSERT_GE(left, 0) << name << ": the text is drawn";
        const int rightMargin = img.width() - 1 - right;
        EXPECT_LE(std::abs(left - rightMargin), 2 * dpr) << name << ": " << left << " px on the left, " << rightMargin
                                                         << " on the right of " << img.width() << " at " << dpr;
        EXPECT_GE(std::min(left, rightMargin), 8 * dpr) << name << ": a margin on both sides";
    };
    for (const bool cn : {false, true}) {
        LanguageScope lang(cn);
        for (QScreen *screen : QGuiApplication::screens()) {
            const std::string at = cn ? "zh at " : "en at ";
            const std::string where = at + screen->name().toStdString() + ", ";
            for (const int pixels : {0, 16, 22}) {
                CInitDlg confirm;
                if (pixels > 0) {
                    QFont face = confirm.Text()->font();
                    face.setPixelSize(pixels);
                    confirm.Text()->setFont(face);
                }
                confirm.InitDialog();
                const QImage img = show(confirm, screen);
                const std::string name = where + "factory reset, " + std::to_string(pixels) + " px";
                expectCentred(name, img, confirm, confirm.Text());
                expectCentred(name + ", heading", img, confirm, confirm.Heading(), true);
            }
            for (const StrId id : {StrId::UsbFail, StrId::AskRestoreEq, StrId::WifiResetOk, StrId::HelpMissing}) {
                CMessageBox box(Tr(id, cn), MB_OKCANCEL, "caption", 0);
                box.InitDialog();
                expectCentred(where + Tr(id, cn), show(box, screen), box, box.TextLabel());
            }
        }
    }
    // The question open across a switch of language lays its line and heading out for the new texts.
    CInitDlg confirm;
    QFont face = confirm.Text()->font();
    face.setPixelSize(16);
    confirm.Text()->setFont(face);
    {
        LanguageScope chinese(true);
        confirm.InitDialog();
    }
    LanguageScope english(false);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&confirm, &change);
    const QImage img = show(confirm, QGuiApplication::primaryScreen());
    expectCentred("zh, then en", img, confirm, confirm.Text());
    expectCentred("zh, then en, heading", img, confirm, confirm.Heading(), true);
}

TEST(MessageBox, TheVersionWarningKeepsTheVersionNamesWhole)
{
    App();
    const struct {
        bool chinese;
        const char *first, *last;
    } cases[] = {{false, "PPZ4_WV2.01", "PPZ4_WV2.99,"}, {true, "PPZ4-WV2.01", "PPZ4-WV2.99"}};
    for (const auto &c : cases) {
        LanguageScope lang(c.chinese);
        CMessageBox box(TrArgs(StrId::SoftwareVersionLow, c.chinese, {"2"}), MB_OK, "caption", c.chinese ? -4 : -5);
        box.InitDialog();
        const QStringList lines = box.TextLabel()->text().split(QLatin1Char('\n'));
        EXPECT_GE(lines.size(), 3) << "the box grew";
        for (const char *name : {c.first, c.last}) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(QString::fromUtf8(name)); }))
                << name << " in " << box.TextLabel()->text().toStdString();
        }
    }
}

enum class Way { OkButton, Enter, CancelButton, Escape, Close, Timer };

// With a clock, Way::Timer moves it to just before the box's period, notes whether the box is
// still open, then moves it the last millisecond.
int runBox(unsigned type, int code, Way way, CManualTimerClock *clock = nullptr, bool *openJustBefore = nullptr)
{
    CMessageBox box("text", type, "caption", code);
    QTimer::singleShot(0, &box, [&] {
        switch (way) {
        case Way::OkButton: QTest::mouseClick(box.OkButton(), Qt::LeftButton); break;
        case Way::Enter: QTest::keyClick(&box, Qt::Key_Return); break;
        case Way::CancelButton: QTest::mouseClick(box.CancelButton(), Qt::LeftButton); break;
        case Way::Escape: QTest::keyClick(&box, Qt::Key_Escape); break;
        case Way::Close: box.close(); break;
        case Way::Timer:
            if (clock) {
                clock->Advance(code - 1);
                *openJustBefore = box.isVisible();
                clock->Advance(1);
            }
            break;
        }
    });
    return box.DoModal();
}

TEST(MessageBox, ResultOfEveryWayOut)
{
    App();
    struct Case {
        unsigned type;
        Way way;
        int result;
    } cases[] = {
        {MB_OK, Way::OkButton, IDOK},          {MB_OK, Way::Escape, IDOK},          {MB_OK, Way::Close, IDOK},
        {MB_OKCANCEL, Way::OkButton, IDOK},    {MB_OKCANCEL, Way::Enter, IDOK},     {MB_OKCANCEL, Way::CancelButton, IDCANCEL},
        {MB_OKCANCEL, Way::Escape, IDCANCEL},  {MB_YESNO, Way::OkButton, IDYES},    {MB_YESNO, Way::CancelButton, IDNO},
        {MB_YESNO, Way::Close, IDNO},          {6, Way::CancelButton, IDCANCEL},    {6, Way::Escape, IDCANCEL},
        // Ways the box itself leaves without a result still give a defined one.
        {6, Way::Enter, IDCANCEL},             {MB_YESNO | MB_ICONQUESTION, Way::OkButton, IDYES},
        {MB_YESNO | MB_ICONQUESTION, Way::Escape, IDNO},
        {MB_RETRYCANCEL, Way::OkButton, IDRETRY}, {MB_RETRYCANCEL, Way::Close, IDCANCEL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runBox(c.type, 0, c.way), c.result) << "type " << c.type << " way " << int(c.way);
}

TEST(MessageBox, ClosesItselfAfterItsCode)
{
    App();
    LanguageScope lang(false);
    CManualTimerClock clock;
    const struct {
        unsigned type;
        int code, result;
    } cases[] = {{MB_OK, 2000, IDOK}, {MB_YESNO, 150, IDNO}, {MB_OKCANCEL, 150, IDCANCEL}, {6, 150, IDCANCEL}};
    for (const auto &c : cases) {
        bool openJustBefore = false;
        EXPECT_EQ(runBox(c.type, c.code, Way::Timer, &clock, &openJustBefore), c.result) << c.type;
        EXPECT_TRUE(openJustBefore) << "type " << c.type << " closed before its " << c.code << " ms";
    }
}

TEST(MessageBox, ServiceRoutesMessagesFromAnyThread)
{
    App();
    InstallMessageBoxService();
    // UI thread: the box runs and its result comes back.
    QTimer::singleShot(50, [] {
        auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("ZK-470"));
        QTest::mouseClick(box->OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(ShowMessage("ui thread", MB_YESNO, 0), IDYES);
    EXPECT_EQ(TimedMessageBox(nullptr, "timed", "x", MB_OK, 0, 100), IDOK);

    // Worker thread: returns at once; the box appears on the UI thread.
    int workerResult = -1;
    std::thread worker([&] { workerResult = ShowMessage("from the worker", MB_OKCANCEL, 100); });
    worker.join();
    EXPECT_EQ(workerResult, IDCANCEL);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
        seen = box && box->TextLabel()->text() == QStringLiteral("from the worker");
    });
    ASSERT_TRUE(WaitUntil([&] { return seen; }, kTestDeadlineMs));
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == nullptr; }, kTestDeadlineMs));
    // A question from the worker is answered "no" at once; the box still shows and closes.
    std::thread([&] { workerResult = ShowMessage("asked from the worker", MB_YESNO, 100); }).join();
    EXPECT_EQ(workerResult, IDNO) << "never a yes the user did not give";
    seen = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
        seen = box && box->TextLabel()->text() == QStringLiteral("asked from the worker");
    });
    ASSERT_TRUE(WaitUntil([&] { return seen; }, kTestDeadlineMs));
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == nullptr; }, kTestDeadlineMs));
    SetMessageBoxService(nullptr);
}

TEST(MsgBox, PressesEnterOnTheOpenBox)
{
    App();
    InstallMessageBoxService();
    QWidget view;
    CMsgBox helper;
    helper.CreateHidden(&view);
    EXPECT_TRUE(helper.Created());
    EXPECT_FALSE(helper.isVisible());
    CManualTimerClock clock;
    bool openJustBefore = false;
    QTimer::singleShot(0, [&] {
        clock.Advance(999);
        openJustBefore = QApplication::activeModalWidget() != nullptr;
        clock.Advance(1);
    });
    helper.Show("closes by itself");  // returns once the simulated Enter closed the box
    EXPECT_TRUE(openJustBefore) << "Enter comes after one second";
    SetMessageBoxService(nullptr);
}

}  // namespace
