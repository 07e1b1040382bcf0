// The machine-preset actions with recording device operations, and the machine-preset and
// preset-name dialogs headless, driven by QTest clicks and keys.
#include "app/MachinePresets.h"
#include "app/ProgramDlg.h"
#include "app/SaveDlg.h"

#include "controls/ChEnEdit.h"
#include "model/DeviceImage.h"
#include "platform/GlobalData.h"
#include "platform/qt/Language.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/Deadline.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace {

// One recorded device operation: its kind and up to two integer arguments. An argument the
// operation lacks is stored as 0, so whole call lists can be compared with ==.
struct Call {
    std::string op;
    int a, b;
    bool operator==(const Call &) const = default;
};

// Device-sync double that logs only the queue, read, store and recall operations into calls, in
// the order they were made. The other operations are accepted and dropped, so tests see only these
// four.
struct RecordingSync : IDeviceSync {
    std::vector<Call> calls;
    void QueueDeviceCommand(int cmd, int preset) override { calls.push_back({"queue", cmd, preset}); }
    void SetPendingBlock5(int) override {}
    void SetPendingBlock2(int) override {}
    void ReadPresetFromDevice(int preset) override { calls.push_back({"read", preset, 0}); }
    void StorePresetToDevice(int preset, int fill) override { calls.push_back({"store", preset, fill}); }
    void RecallDevicePreset(int preset) override { calls.push_back({"recall", preset, 0}); }
    void PushAllPresetsToDevice() override {}
    int RequestAllPresets() override { return 0; }
    void RestoreSpeakerTypes(int) override {}
};

// Link double: connected decides what Connected reports, and failures counts each ShowLinkFailure
// so a test can check that the failure was reported once.
struct FakeLink : ILinkStatus {
    bool connected = true;
    int failures = 0;
    bool Connected() const override { return connected; }
    void ShowLinkFailure() override { ++failures; }
    void ReconnectLink() override {}
};

// Writes a name into slot preset, which is 1-based and so held at index preset-1. It zeroes the
// first kNameSize bytes, then copies the characters without a terminator, so a shorter name is
// followed by zero padding.
void SetName(int preset, const char *name)
{
    auto &field = g_MachinePresets[static_cast<std::size_t>(preset - 1)].bytes;
    std::fill(field.begin(), field.begin() + DeviceImage::kNameSize, 0);
    std::memcpy(field.data(), name, std::strlen(name));
}

// Reads a name back as the bytes before the first zero, at most 16 of them, so a field with no
// terminator still gives a bounded string.
std::string StoredName(const DeviceImage &image)
{
    return std::string(reinterpret_cast<const char *>(image.data()), strnlen(reinterpret_cast<const char *>(image.data()), 16));
}

// Fixture that wires the action object to the doubles. namesShown counts each call of the callback
// handed to the actions, so tests can tell whether a save reached that step.
class MachinePresets : public ::testing::Test {
protected:
    CScriptedMessageBox boxes;
    ScopedMessageBoxService scoped{boxes};
    RecordingSync sync;
    FakeLink link;
    int namesShown = 0;
    // Declared after sync, link and boxes, so those members are already constructed when actions
    // takes them.
    CMachinePresetActions actions{sync, link, boxes, [this] { ++namesShown; }};

    void SetUp() override
    {
        QtTestApp();
        // The preset and image globals outlive each test, so they are reset before being seeded.
        ResetDeviceImageGlobals();
        g_bChinese = 0;
        g_bDeviceOnline = 1;
        // Slot 2 has blanks around its name to exercise trimming, and slot 4 is left without a
        // name. Slots 5 and 6 stay as the reset left them.
        SetName(1, "Club");
        SetName(2, "  Live  ");
        SetName(3, "Night Drive");
        SetName(4, "");
        // The current image gets its own name, terminator included, so a test can tell whether
        // SaveAs or Load overwrote g_CurImage.
        std::memcpy(g_CurImage.bytes.data(), "Custom\0", 7);
    }
    // Puts the device back offline so the next test does not inherit the online flag set in SetUp.
    void TearDown() override { g_bDeviceOnline = 0; }
    // Texts of every message box shown so far, in order, so whole sequences can be compared.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto &b : boxes.Shown())
            texts.push_back(b.text);
        return texts;
    }
};

}  // namespace

TEST_F(MachinePresets, SaveAsChecksTheNameStoresItAndTellsTheDevice)
{
    using R = CMachinePresetActions::SaveResult;
    // Each case gives the target slot, the typed name, the expected result, and the single message
    // expected, or nullptr when the name must be stored.
    const struct {
        int preset;
        const char *name;
        R result;
        const char *message;
    } cases[] = {
        {5, "", R::Empty, "The machine preset name can not be empty!"},
        {5, "   ", R::Blank, "The machine preset name can not be all spaces!"},
        {5, "Club", R::Duplicate, "Have been the same machine preset name!"},
        {5, "Night Drive", R::Duplicate, "Have been the same machine preset name!"},
        {5, "ABCDEFGHIJKLMNOP", R::TooLong, "Char len error!"},
        {1, "Club", R::Stored, nullptr},         // its own name: its own slot is not compared
        {5, " Jazz ", R::Stored, nullptr},       // blanks as typed
    };
    // Every case starts from empty boxes, calls and callback count, so each expectation refers to
    // that one SaveAs.
    for (const auto &c : cases) {
        boxes.Clear();
        sync.calls.clear();
        namesShown = 0;
        // Copy of the slot taken before the call, so a rejected name can be shown to leave its
        // bytes untouched.
        const DeviceImage before = g_MachinePresets[static_cast<std::size_t>(c.preset - 1)];
        EXPECT_EQ(actions.SaveAs(c.preset, c.name), c.result) << c.name;
        const DeviceImage &after = g_MachinePresets[static_cast<std::size_t>(c.preset - 1)];
        // Rejected: exactly one message, the slot unchanged, no device call and no callback.
        if (c.message) {
            EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.name;
            EXPECT_EQ(after.bytes, before.bytes) << c.name;
            EXPECT_TRUE(sync.calls.empty()) << c.name;
            EXPECT_EQ(namesShown, 0);
            continue;
        }
        // Stored: the name, as typed, lands in both the slot and the current image. The callback
        // runs once, and a single store of that slot with fill argument 1 is sent.
        EXPECT_TRUE(Shown().empty()) << c.name;
        EXPECT_EQ(StoredName(after), c.name);
        EXPECT_EQ(StoredName(g_CurImage), c.name);
        EXPECT_EQ(namesShown, 1);
        EXPECT_EQ(sync.calls, (std::vector<Call>{{"store", c.preset, 1}}));
    }
    // The trimmed name is what the list and the name dialog show next time.
    EXPECT_EQ(CMachinePresetActions::PresetName(5), "Jazz");
    // PresetName trims blanks, so "  Live  " reads "Live". Slot 4 holds no name, and 7 lies beyond
    // the six rows the dialog lists; both read as empty.
    EXPECT_EQ(CMachinePresetActions::PresetName(2), "Live");
    EXPECT_EQ(CMachinePresetActions::PresetName(4), "");
    EXPECT_EQ(CMachinePresetActions::PresetName(7), "");
}

// Without a link, SaveAs returns NoLink and reports the failure once. The slot, the current image,
// the callback and the device are all left alone.
TEST_F(MachinePresets, SaveAsWithoutALinkChangesNothing)
{
    link.connected = false;
    // The whole preset array is copied so slot 6, at index 5, can be compared afterwards.
    const auto presets = g_MachinePresets;
    const DeviceImage current = g_CurImage;
    EXPECT_EQ(actions.SaveAs(6, "Road"), CMachinePresetActions::SaveResult::NoLink);
    EXPECT_EQ(link.failures, 1);
    EXPECT_EQ(g_MachinePresets[5].bytes, presets[5].bytes);
    EXPECT_EQ(g_CurImage.bytes, current.bytes);
    EXPECT_EQ(namesShown, 0);
    EXPECT_TRUE(sync.calls.empty());
}

TEST_F(MachinePresets, LoadAndDeleteOnlineOfflineAndUnconfirmed)
{
    // Load sends a read of preset 3, and the test expects the current image to carry slot 3's name
    // afterwards.
    EXPECT_TRUE(actions.Load(3));
    EXPECT_EQ(StoredName(g_CurImage), "Night Drive") << "the read-back carries the preset's name";
    EXPECT_EQ(sync.calls, (std::vector<Call>{{"read", 3, 0}}));

    // Delete asks by number; No changes nothing.
    sync.calls.clear();
    // A queued answer is consumed by the next question. IDNO makes Delete return false and keeps
    // the name.
    boxes.PushAnswer(IDNO);
    EXPECT_FALSE(actions.Delete(3));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Are you delete No.3 preset?");
    EXPECT_EQ(boxes.Shown()[0].type, unsigned(MB_YESNO));
    EXPECT_EQ(boxes.Shown()[0].code, -3);
    EXPECT_EQ(CMachinePresetActions::PresetName(3), "Night Drive");

    // Yes: another preset only loses its name; the active one also stops being active.
    boxes.PushAnswer(IDYES);
    // With preset 1 active, deleting 3 clears its name and queues SYS_NAME for 3. Deleting the
    // active preset 1 instead produces a recall of 1, giving the two calls checked below.
    g_nCurPreset = 1;
    EXPECT_TRUE(actions.Delete(3));
    EXPECT_EQ(CMachinePresetActions::PresetName(3), "");
    boxes.PushAnswer(IDYES);
    EXPECT_TRUE(actions.Delete(1));
    EXPECT_EQ(sync.calls, (std::vector<Call>{{"queue", SYS_NAME, 3}, {"recall", 1, 0}}));

    // Offline: load says so at once, delete after asking; nothing changes.
    g_bDeviceOnline = 0;
    // Offline, Load shows the not-connected box without asking. Delete asks first and shows that
    // box only after Yes, which gives the three texts in this order.
    sync.calls.clear();
    boxes.Clear();
    const DeviceImage current = g_CurImage;
    EXPECT_FALSE(actions.Load(2));
    boxes.PushAnswer(IDYES);
    EXPECT_FALSE(actions.Delete(2));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"No device is connected!", "Are you delete No.2 preset?",
                                                 "No device is connected!"}));
    EXPECT_TRUE(sync.calls.empty());
    EXPECT_EQ(g_CurImage.bytes, current.bytes);
    EXPECT_EQ(CMachinePresetActions::PresetName(2), "Live");

    // The Chinese question.
    g_bChinese = 1;
    // No answer is queued here, and Delete(6) returns false; only the Chinese wording of the
    // question is checked.
    boxes.Clear();
    EXPECT_FALSE(actions.Delete(6));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "是否删除第6组场景?");
    EXPECT_EQ(boxes.Shown()[0].code, -2);
}

// ---- the dialogs ---------------------------------------------------------------------------------

namespace {

// names feeds the dialog's name asker one answer per request, front first. An empty queue answers
// nullopt, as a cancelled name dialog would. asked records the preset of each request.
class ProgramDialog : public MachinePresets {
protected:
    std::deque<std::optional<QString>> names;
    std::vector<int> asked;
    // The asker is installed before InitDialog. The dialog is then shown and pending events are
    // run, so the grid is laid out before cell rects are used as click targets.
    std::unique_ptr<CProgramDlg> Open(int mode)
    {
        auto dlg = std::make_unique<CProgramDlg>(actions, mode);
        dlg->SetNameAsker([this](int preset) -> std::optional<QString> {
            asked.push_back(preset);
            if (names.empty())
                return std::nullopt;
            auto n = names.front();
            names.pop_front();
            return n;
        });
        dlg->InitDialog();
        dlg->show();
        QCoreApplication::processEvents();
        return dlg;
    }
    // Centre of a cell's rect in viewport coordinates. The test fails if the grid gives no rect
    // for that cell.
    static QPoint Centre(CProgramDlg &dlg, int row, int col)
    {
        CRect rc;
        EXPECT_TRUE(dlg.Grid().GetCellRect(row, col, &rc));
        return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    // Sends a full gesture of click, double click and release, so the grid sees the same sequence
    // a real double click produces before the dialog acts on it.
    static void DoubleClick(CProgramDlg &dlg, int row, int col)
    {
        QWidget *vp = dlg.Grid().viewport();
        QTest::mouseClick(vp, Qt::LeftButton, {}, Centre(dlg, row, col));
        QTest::mouseDClick(vp, Qt::LeftButton, {}, Centre(dlg, row, col));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, Centre(dlg, row, col));
    }
};

}  // namespace

TEST_F(ProgramDialog, EachModeShowsItsTextsTheNamesAndRowOne)
{
    const struct {
        int mode;
        bool chinese;
        const char *title, *button, *no, *name, *quit;
    } cases[] = {
        {0, false, "Load Machine Preset", "Load", "No.", "Preset", "Quit"},
        {1, false, "Save As Machine Preset", "Save", "No.", "Preset", "Quit"},
        {2, false, "Delete Machine Preset", "Delete", "No.", "Preset", "Quit"},
        {0, true, "加载 机器预置场景", "加载", "序号", "场景名", "退出"},
        {1, true, "另存为 机器预置场景", "保存", "序号", "场景名", "退出"},
        {2, true, "删除 机器预置场景", "删除", "序号", "场景名", "退出"},
    };
    for (const auto &c : cases) {
        g_bChinese = c.chinese;
        auto dlg = Open(c.mode);
        // The dialog registers itself in g_pProgramDlg while it is alive; the check after reset
        // shows it clears the pointer on destruction.
        EXPECT_EQ(g_pProgramDlg.load(), dlg.get());
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dlg->ActionButton()->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(dlg->CancelButton()->text(), QString::fromUtf8(c.quit));
        CComboGridCtrl &grid = dlg->Grid();
        EXPECT_EQ(grid.GetItemText(0, 0), QString::fromUtf8(c.no));
        EXPECT_EQ(grid.GetItemText(0, 1), QString::fromUtf8(c.name));
        // Row 0 is the header, and rows 1 to 6 carry the preset numbers and trimmed names. Focus
        // starts on row 1's name cell, and the grid cannot be edited.
        EXPECT_EQ(grid.GetRowCount(), 7);
        for (int p = 1; p <= 6; ++p)
            EXPECT_EQ(grid.GetItemText(p, 0), QString::number(p));
        EXPECT_EQ(grid.GetItemText(2, 1), "Live") << "trimmed";
        EXPECT_EQ(grid.GetItemText(4, 1), "");
        EXPECT_EQ(grid.GetFocusCell(), CGridCellPos(1, 1));
        EXPECT_TRUE(grid.IsCellSelected(1, 1));
        EXPECT_FALSE(grid.IsEditable());
        dlg.reset();
        EXPECT_EQ(g_pProgramDlg.load(), nullptr);
    }
    // A language switch while open re-reads the texts.
    g_bChinese = 0;
    auto dlg = Open(2);
    // SetUiLanguage retranslates the open dialog in place, without reopening it.
    SetUiLanguage(true);
    EXPECT_EQ(dlg->ActionButton()->text(), QString::fromUtf8("删除"));
    SetUiLanguage(false);
    EXPECT_EQ(dlg->windowTitle(), "Delete Machine Preset");
}

TEST_F(ProgramDialog, EnterAndEscNeitherActNorClose)
{
    auto dlg = Open(2);
    dlg->Grid().setFocus();
    // Each key goes to the grid, the action button and the dialog itself, since a plain QDialog
    // would accept on Enter and reject on Esc.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&dlg->Grid(), key);
        QTest::keyClick(dlg->ActionButton(), key);
        QTest::keyClick(dlg.get(), key);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(boxes.Shown().empty()) << "no delete was asked for";
    EXPECT_TRUE(sync.calls.empty());
}

TEST_F(ProgramDialog, DoubleClicksActOnTheirRowOnceTheGridIsDone)
{
    auto dlg = Open(2);
    // A double click on the header row must not start any action.
    DoubleClick(*dlg, 0, 1);  // the header row
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.Shown().empty());

    boxes.PushAnswer(IDNO);
    DoubleClick(*dlg, 3, 0);  // either cell of the row
    // Just after the gesture no question is up yet. WaitUntil then polls until the deferred delete
    // question appears.
    EXPECT_TRUE(boxes.Shown().empty()) << "the action waits for the grid";
    EXPECT_TRUE(WaitUntil([&] { return !boxes.Shown().empty(); }, kTestDeadlineMs));
    EXPECT_EQ(boxes.Shown()[0].text, "Are you delete No.3 preset?");
    // The selected preset follows the row, whichever column was clicked.
    EXPECT_EQ(dlg->SelectedPreset(), 3);

    // Mode 0 loads the double-clicked preset.
    auto load = Open(0);
    // In mode 0 the same gesture on row 2 yields a single read of preset 2.
    DoubleClick(*load, 2, 1);
    EXPECT_TRUE(WaitUntil([&] { return !sync.calls.empty(); }, kTestDeadlineMs));
    EXPECT_EQ(sync.calls, (std::vector<Call>{{"read", 2, 0}}));
}

TEST_F(ProgramDialog, SaveAsFromTheButtonOrTheContextMenuInAnyMode)
{
    auto dlg = Open(1);
    // Focus sits in the number column, yet the action still uses row 5.
    dlg->Grid().SetFocusCell(5, 0);  // the number column
    names.push_back(QStringLiteral(" Jazz "));
    dlg->ActionButton()->click();
    EXPECT_EQ(asked, std::vector<int>{5});
    // The grid shows the name as typed, blanks kept, while PresetName returns the stored name
    // trimmed.
    EXPECT_EQ(dlg->Grid().GetItemText(5, 1), " Jazz ") << "as typed";
    EXPECT_EQ(dlg->Grid().GetItemText(5, 0), "5");
    EXPECT_EQ(sync.calls, (std::vector<Call>{{"store", 5, 1}}));

    // A refused name leaves the row; a cancelled name dialog does nothing.
    names.push_back(QStringLiteral("Club"));
    // "Club" duplicates slot 1, so row 6 stays empty. The second click finds names empty, the
    // asker returns nullopt and nothing more is sent, so asked grows to 5, 6, 6 while calls stays
    // at one.
    dlg->Grid().SetFocusCell(6, 1);
    dlg->ActionButton()->click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Have been the same machine preset name!"});
    EXPECT_EQ(dlg->Grid().GetItemText(6, 1), "");
    dlg->ActionButton()->click();
    EXPECT_EQ(asked, (std::vector<int>{5, 6, 6}));
    EXPECT_EQ(sync.calls.size(), 1u);

    // In load mode the context menu still offers Save As for the right-clicked row.
    auto load = Open(0);
    names.push_back(QStringLiteral("Road"));
    bool menuSeen = false;
    // The popup menu runs its own event loop inside the right click, so this timer fires while the
    // menu is open and presses the key the test uses for Save As.
    QTimer::singleShot(50, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menuSeen = true;
        QTest::keyClick(menu, Qt::Key_I);  // Save As
    });
    QTest::mouseClick(load->Grid().viewport(), Qt::RightButton, {}, Centre(*load, 4, 1));
    EXPECT_TRUE(menuSeen);
    // asked reaches four entries: the three from above plus this request, which must be for row 4.
    EXPECT_TRUE(WaitUntil([&] { return asked.size() == 4; }, kTestDeadlineMs));
    EXPECT_EQ(asked.back(), 4);
    EXPECT_EQ(load->Grid().GetItemText(4, 1), "Road");
}

TEST_F(ProgramDialog, TheDeleteKeyShowsTheNameAgainUnlessThePresetWasDeleted)
{
    auto dlg = Open(2);
    dlg->Grid().setFocus();
    dlg->Grid().SetFocusCell(3, 1);
    boxes.PushAnswer(IDNO);
    // The test expects the question, and after No, the stored name shown again in the cell.
    QTest::keyClick(&dlg->Grid(), Qt::Key_Delete);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Are you delete No.3 preset?"});
    EXPECT_EQ(dlg->Grid().GetItemText(3, 1), "Night Drive") << "No: the name is shown again";

    // Offline with Yes, the name also comes back and no device call is made.
    g_bDeviceOnline = 0;
    boxes.PushAnswer(IDYES);
    QTest::keyClick(&dlg->Grid(), Qt::Key_Delete);
    EXPECT_EQ(dlg->Grid().GetItemText(3, 1), "Night Drive") << "offline: the name is shown again";
    EXPECT_TRUE(sync.calls.empty());

    // Online with Yes, the name is cleared in both the grid and the store, and SYS_NAME is queued
    // for preset 3.
    g_bDeviceOnline = 1;
    boxes.PushAnswer(IDYES);
    QTest::keyClick(&dlg->Grid(), Qt::Key_Delete);
    EXPECT_EQ(dlg->Grid().GetItemText(3, 1), "");
    EXPECT_EQ(CMachinePresetActions::PresetName(3), "");
    EXPECT_EQ(sync.calls, (std::vector<Call>{{"queue", SYS_NAME, 3}}));
}

TEST_F(MachinePresets, NameDialogOpensWithTheStoredNameAndLimitsWhatCanBeTyped)
{
    CSaveDlg dlg;
    dlg.m_nPreset = 2;
    dlg.InitDialog();
    dlg.show();
    QCoreApplication::processEvents();
    // The edit opens with slot 2's stored name trimmed, and the label shows the preset number.
    EXPECT_EQ(dlg.NameEdit()->text(), "Live") << "trimmed";
    EXPECT_EQ(dlg.Label()->text(), "No.2");
    EXPECT_EQ(dlg.windowTitle(), "Please enter the preset name");
    EXPECT_EQ(dlg.OkButton()->text(), "OK");

    CChEnEdit *edit = dlg.NameEdit();
    // Each case gives the starting text, the characters typed one key event each, and the text
    // expected afterwards.
    const struct {
        const char *start;
        const char *typed;
        const char *result;
    } cases[] = {
        {"ABCDEFGHIJKL", "MN", "ABCDEFGHIJKLM"},    // the 14th byte cannot be typed
        {"ABCDEFGHIJK", "中", "ABCDEFGHIJK"},       // its alignment blank would be the 14th byte
        {"ABCDEFGHIJ", "中", "ABCDEFGHIJ中"},       // even position: no blank, 12 bytes
        {"ABCDEFGHI", "中", "ABCDEFGHI 中"},        // blank and character: 13 bytes
        {"AB", "😀x", "ABx"},                        // no GBK form: refused, the next key is taken
        {" a ", "b", " a b"},
    };
    for (const auto &c : cases) {
        edit->setText(QString::fromUtf8(c.start));
        edit->setFocus();
        // The caret is moved to the end so typed characters append.
        edit->end(false);
        const QString typed = QString::fromUtf8(c.typed);
        for (int i = 0; i < typed.size();) {
            // A character outside the BMP takes two UTF-16 units. Sending both in one event keeps
            // the emoji whole, so the edit judges a single character.
            const int units = typed[i].isHighSurrogate() ? 2 : 1;
            // Key code 0 with only text set, so the edit must decide from the text alone.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed.mid(i, units));
            QCoreApplication::sendEvent(edit, &key);
            i += units;
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.result)) << c.start << " + " << c.typed;
    }
    // OK hands back the whole text, blanks included.
    edit->setText(QStringLiteral("  Road "));
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.m_strName, "  Road ");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // A deleted preset opens empty; Cancel keeps the name member; Chinese texts.
    g_bChinese = 1;
    // Slot 4 holds no name, so the edit opens empty even though m_strName was preset. Cancel must
    // leave that member as it was.
    CSaveDlg other;
    other.m_nPreset = 4;
    other.m_strName = QStringLiteral("kept");
    other.InitDialog();
    other.show();
    EXPECT_EQ(other.NameEdit()->text(), "");
    EXPECT_EQ(other.Label()->text(), QString::fromUtf8("序号:4"));
    EXPECT_EQ(other.windowTitle(), QString::fromUtf8("请输入场景名"));
    other.NameEdit()->setText(QStringLiteral("x"));
    other.CancelButton()->click();
    EXPECT_EQ(other.m_strName, "kept");
    EXPECT_EQ(other.result(), QDialog::Rejected);
}
