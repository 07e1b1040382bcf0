// Every box and dialog the program shows, opened the way the program opens it, belongs to the
// window it comes from: the main window, or the dialog it was opened from. That window is its
// parent and its transient parent (what the window manager sees), and the box stands with its frame
// centred on that window's frame. Headless, with the main window frameless and in the middle of the
// 800 x 800 screen, as the program's; the message boxes are the program's own.
#include "app/DataViewDlg.h"
#include "app/ProgramDlg.h"
#include "app/UpgradeDlg.h"
#include "app/VRX530View.h"
#include "controls/DialogPlacement.h"
#include "controls/DisplayDlg.h"
#include "controls/MessageBox.h"
#include "link/LinkState.h"
#include "model/DeviceImage.h"
#include "model/InitGlobalData.h"
#include "model/KTV_Data.h"
#include "panels/output/OutRoute_Dlg.h"
#include "panels/output/OutputDlg.h"
#include "platform/GlobalData.h"
#include "platform/qt/Language.h"
#include "res/Strings.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/sim/DeviceSim.h"
#include "tests/sim/SimHid.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/Deadline.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace {

// Runs `act` once on the first modal dialog other than `outer` while an event loop runs, then
// rejects it (as its Cancel or Escape would); stops watching when it goes out of scope.
class WhenShown {
public:
    WhenShown(QWidget *outer, std::function<void(QDialog *)> act)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, outer, act] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || d == outer || !d->isVisible())
                return;
            m_timer.stop();
            act(d);
            d->reject();
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

// Centred on the owner along each axis, within a pixel; along an axis where it is larger than
// the screen, its edge at the screen's (the mixer, the dynamics dialog and the input page are wider
// than the screen here). A window placed before its frame was known may move once more: waited for.
void ExpectOwnedAndCentred(QWidget *shown, QWidget *owner, const std::string &name)
{
    EXPECT_EQ(shown->parentWidget() ? shown->parentWidget()->window() : nullptr, owner) << name;
    ASSERT_NE(shown->windowHandle(), nullptr) << name;
    EXPECT_EQ(shown->windowHandle()->transientParent(), owner->windowHandle()) << name;
    const auto placed = [&] {
        const QRect frame = shown->frameGeometry(), screen = shown->screen()->availableGeometry();
        const QPointF off = QRectF(frame).center() - QRectF(owner->frameGeometry()).center();
        return (frame.width() <= screen.width() ? std::abs(off.x()) <= 1 : frame.left() == screen.left()) &&
               (frame.height() <= screen.height() ? std::abs(off.y()) <= 1 : frame.top() == screen.top());
    };
    EXPECT_TRUE(WaitUntil(placed, kTestDeadlineMs)) << name << ": " << shown->frameGeometry().x() << ", " << shown->frameGeometry().y()
                                          << ", " << shown->frameGeometry().width() << " x " << shown->frameGeometry().height();
}

class DialogOwners : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDialogPlacement();
        InitGlobalData();
        ResetDeviceImageGlobals();
        ResetLinkState();
        g_nLinkMode = LINK_NONE;
        SetUiLanguage(false);
        hid.Unplug();
        // The program's main window: frameless, the view inside its margin.
        frame.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        frame.resize(1204, 699);
        frame.move(QRect(0, 0, 800, 800).center() - frame.rect().center());
        view.move(2, 2);
        view.Backend().Net().SetPinger([](const std::string &) { return false; });
        view.OnInitialUpdate();
        frame.show();
    }
    void TearDown() override
    {
        view.Shutdown();
        SetUiLanguage(false);
    }

    QApplication &app = QtTestApp();
    CMemorySettings settings;
    ScopedAppSettings scopedSettings{settings};
    CMessageBoxService realBoxes;
    ScopedMessageBoxService scopedBoxes{realBoxes};
    zksim::Device dev;
    zksim::HidDevice hid{dev};
    CKTV_Data doc;
    QWidget frame;
    CVRX530View view{doc, &hid, &frame};
};

TEST_F(DialogOwners, EveryBoxAndDialogBelongsToTheWindowItComesFromAndStandsCentredOnIt)
{
    struct Row {
        const char *name;
        std::function<void()> open;  // shows it, modally, from the main window
        const char *innerName = nullptr;
        std::function<void(QDialog *)> openInner = {};  // from it, a box or dialog of its own
    };
    const Row rows[] = {
        {"a box", [] { ShowMessage("text", MB_OK, 0); }},
        {"a box from the link's thread (Connection failure!)",
         [] { std::thread([] { ShowMessage(Tr(StrId::WifiFail), MB_OK, 2000); }).join(); }},
        {"the help box", [this] { view.OnHelp(); }},
        {"the exit question", [this] { view.OnCloseButton(); }},
        {"the version dialog", [this] { view.OnAbout(); }},
        {"the report", [this] { view.ShowReportDialog(); }, "the report's export file dialog",
         [](QDialog *d) {
             auto *report = static_cast<CDataViewDlg *>(d);
             report->ExportToExcel(report->List(), QStringLiteral("T"));
         }},
        {"the report, again", [this] { view.ShowReportDialog(); }, "the report's print dialog",
         [](QDialog *d) { static_cast<CDataViewDlg *>(d)->OnPrint(); }},
        {"the preset file dialog", [this] { view.OnMenuLoadPresetFile(); }},
        {"the machine-preset dialog", [this] { view.RunMachinePresetDialog(CProgramDlg::kSaveAs); },
         "the preset-name dialog", [](QDialog *d) { static_cast<CProgramDlg *>(d)->SaveAsPreset(); }},
        {"the factory reset question", [this] { view.ConfirmFactoryReset(); }},
        {"the update dialog", [this] { view.OnFirmwareUpdate(); }, "the update's file dialog",
         [](QDialog *d) { static_cast<CUpgradeDlg *>(d)->BrowseButton()->click(); }},
        {"the mixer", [this] { view.OnMixerButton(); }, "a box from the mixer",
         [](QDialog *) { ShowMessage("text", MB_OK, 0); }},
        {"the link editor",
         [this] { view.OutputPage()->Strip(0)->OnLinkMenuCommand(COutRoute_Dlg::IDM_LINK_CREATE); }},
        {"the Hi.Level mixing dialog", [this] { view.OnAdvanced(); }},
        {"the dynamics dialog", [this] { view.OnSystemButton(); }},
        {"the input page", [this] { view.OnInputPageButton(); }},
        {"the advanced settings", [this] { view.RunAdvancedSettings(); }},
    };
    for (const Row &row : rows) {
        bool shown = false, innerShown = false;
        WhenShown outer(nullptr, [&](QDialog *d) {
            shown = true;
            ExpectOwnedAndCentred(d, &frame, row.name);
            if (!row.openInner)
                return;
            WhenShown inner(d, [&](QDialog *i) {
                innerShown = true;
                ExpectOwnedAndCentred(i, d, row.innerName);
            });
            row.openInner(d);
            WaitUntil([&] { return innerShown; }, kTestDeadlineMs);
        });
        row.open();
        EXPECT_TRUE(WaitUntil([&] { return shown; }, kTestDeadlineMs)) << row.name;
        EXPECT_EQ(innerShown, row.openInner != nullptr) << row.name;
    }

    // The transfer popup, which is not modal.
    view.TransferPopup()->Show(0);
    ExpectOwnedAndCentred(view.TransferPopup(), &frame, "the transfer popup");
    view.TransferPopup()->Hide();
}

}  // namespace
