// The preset file commands over real files, with the file dialog, the view's displays and the
// device operations replaced by recording fakes: what is written, what a refused file leaves
// alone, which folder is remembered, and which lock is held while the push is queued.
#include "app/PresetFileCommands.h"

#include "model/DeviceImage.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetFiles.h"
#include "platform/GlobalData.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// True while another thread cannot take g_csLink, i.e. the calling thread holds it.
bool LinkLockHeld()
{
    // Only another thread's try_lock can tell whether this thread holds g_csLink, so the probe
    // runs on a new thread (std::launch::async forces one) and get() waits for its answer.
    return std::async(std::launch::async, [] {
               const bool got = g_csLink.try_lock();
               // A successful probe releases the lock at once, so the code under test never finds
               // g_csLink left taken by the check.
               if (got)
                   g_csLink.unlock();
               return !got;
           }).get();
}

// Stands in for the view and records every call: dialog requests go into asks, answers are taken
// front first, and each display refresh only bumps a counter.
struct FakeHost : IPresetFileHost {
    // Folder per kind, read by LoadFileFolder; operator[] yields an empty string for a kind never
    // saved, which the tests check with empty().
    std::map<int, std::string> folders;
    // Every SaveFileFolder call in order, so a test can prove nothing was remembered even where
    // the stored folder would look the same.
    std::vector<std::pair<int, std::string>> remembered;
    struct Ask {
        bool save;
        std::string ext, filter, folder;
    };
    std::vector<Ask> asks;
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> names;
    int channelRefreshes = 0, imageRefreshes = 0, selectionChecks = 0, loadedNames = 0;
    // Sticky OR over every channel or image refresh: it ends true if any one of them ran while
    // this thread held g_csLink.
    bool lockHeldAtRefresh = false;

    std::string LoadFileFolder(int kind) override { return folders[kind]; }
    void SaveFileFolder(int kind, const std::string &folder) override
    {
        folders[kind] = folder;
        remembered.emplace_back(kind, folder);
    }
    std::optional<std::string> ChooseFile(bool save, const std::string &ext, const std::string &filter,
                                          const std::string &folder) override
    {
        asks.push_back({save, ext, filter, folder});
        // An exhausted queue answers nullopt, the same as a cancelled dialog, so a test that
        // queues nothing drives every command down its cancel path.
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void RefreshChannelAssignments() override
    {
        ++channelRefreshes;
        lockHeldAtRefresh |= LinkLockHeld();
    }
    void SetPresetNameFromText(const std::string &text) override { names.push_back(text); }
    void RefreshFromImage() override
    {
        ++imageRefreshes;
        lockHeldAtRefresh |= LinkLockHeld();
    }
    void CheckChannelSelection() override { ++selectionChecks; }
    void ShowLoadedPresetName() override { ++loadedNames; }
    // Sum of the four display calls, so a single zero check proves no display was touched.
    int Refreshes() const { return channelRefreshes + imageRefreshes + selectionChecks + loadedNames; }
};

// Records stores, pushes and speaker-type restores; the other device operations do nothing.
struct FakeSync : IDeviceSync {
    std::vector<std::pair<int, int>> stores;
    int pushes = 0;
    std::vector<int> restores;
    // Starts true and is ANDed on each store and push, so it turns false if any one of them ran
    // without g_csLink held; with no calls it stays true.
    bool pushedUnderLock = true;
    void QueueDeviceCommand(int, int) override {}
    void SetPendingBlock5(int) override {}
    void SetPendingBlock2(int) override {}
    void ReadPresetFromDevice(int) override {}
    void StorePresetToDevice(int preset, int fill) override
    {
        stores.emplace_back(preset, fill);
        pushedUnderLock &= LinkLockHeld();
    }
    void RecallDevicePreset(int) override {}
    void PushAllPresetsToDevice() override
    {
        ++pushes;
        pushedUnderLock &= LinkLockHeld();
    }
    int RequestAllPresets() override { return 0; }
    void RestoreSpeakerTypes(int flag) override { restores.push_back(flag); }
};

// The whole file as bytes; for a missing file the stream fails and the result is empty.
std::vector<std::uint8_t> Bytes(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Opened with trunc so shorter content fully replaces a longer file.
void Write(const fs::path &p, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
}

class PresetFileCommandsTest : public ::testing::Test {
protected:
    fs::path dir;
    CScriptedMessageBox boxes;
    CKTV_Data tree;
    FakeHost host;
    FakeSync sync;
    // Declared after tree, sync, boxes and host, so those are built before the commands that take
    // them, since members initialise in declaration order.
    CPresetFileCommands commands{tree, sync, boxes, host};

    void SetUp() override
    {
        // The device-image globals and the language flag are process-wide, so each test starts
        // from the reset state with the English texts.
        ResetDeviceImageGlobals();
        g_bChinese = 0;
        dir = ScratchDir("preset-files");
    }
    void TearDown() override
    {
        // A test may leave the folder read-only; owner permissions are restored first so
        // remove_all can delete the entries inside it.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
        g_strAllPresetsPath = std::string();
    }
    std::string Path(const std::string &name) const { return (dir / name).string(); }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto &b : boxes.Shown())
            texts.push_back(b.text);
        return texts;
    }
};

}  // namespace

// WithExtension appends .qxds unless the last extension of the last path part is exactly qxds, so
// /d/ABC.QXDS becomes /d/ABC.QXDS.qxds. FileTitle drops only that final extension, and FolderOf
// gives "/" for a file at the root and "" for a bare name.
TEST(PresetFilePaths, ExtensionRuleTitleAndFolder)
{
    const struct {
        const char *chosen, *saved, *title;
    } cases[] = {
        {"/d/ABC", "/d/ABC.qxds", "ABC"},
        {"/d/ABC.qxds", "/d/ABC.qxds", "ABC"},
        {"/d/ABC.QXDS", "/d/ABC.QXDS.qxds", "ABC"},  // compared exactly, case and all
        {"/d/my.set.qxds", "/d/my.set.qxds", "my.set"},
        {"/d.x/ABC", "/d.x/ABC.qxds", "ABC"},        // a dot in a folder name is no extension
        {"/d/.qxds", "/d/.qxds.qxds", ".qxds"},      // nor is a leading dot
        {"rel", "rel.qxds", "rel"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CPresetFileCommands::WithExtension(c.chosen, "qxds"), c.saved) << c.chosen;
        EXPECT_EQ(CPresetFileCommands::FileTitle(c.chosen), c.title) << c.chosen;
    }
    EXPECT_EQ(CPresetFileCommands::FolderOf("/a/b/c.qxds"), "/a/b");
    EXPECT_EQ(CPresetFileCommands::FolderOf("/c.qxds"), "/");
    EXPECT_EQ(CPresetFileCommands::FolderOf("c.qxds"), "");
}

// Club.QXDS is saved as Club.QXDS.qxds and shown as Club; loading that file back shows Club.QXDS,
// because only the final extension is dropped.
TEST_F(PresetFileCommandsTest, SaveThenLoadOnePresetPushesItUnderTheLockAndRefreshesAfterIt)
{
    host.folders[kFolderPresetFile] = "/start/here";
    tree.GetOut(2)->SetGain(321);
    g_bParamsDirty = 1;
    host.answers.push_back(Path("Club.QXDS"));
    // SavePresetFile returns 1 on success; the later tests show 0 for a cancel and -1 for a failed
    // write.
    ASSERT_EQ(commands.SavePresetFile(), 1);
    ASSERT_EQ(host.asks.size(), 1u);
    EXPECT_TRUE(host.asks[0].save);
    EXPECT_EQ(host.asks[0].ext, "qxds");
    EXPECT_EQ(host.asks[0].filter, ".qxds|*.qxds||");
    EXPECT_EQ(host.asks[0].folder, "/start/here");
    EXPECT_TRUE(fs::exists(Path("Club.QXDS.qxds")));
    EXPECT_EQ(fs::file_size(Path("Club.QXDS.qxds")), kPresetFileBytes);
    EXPECT_EQ(host.names, std::vector<std::string>{"Club"});
    EXPECT_EQ(g_bParamsDirty.load(), 0);
    // The folder remembered is the chosen file's own folder, not the one the dialog started in.
    EXPECT_EQ(host.remembered, (std::vector<std::pair<int, std::string>>{{kFolderPresetFile, dir.string()}}));
    // Saving only writes the file; nothing goes to the device.
    EXPECT_TRUE(sync.stores.empty()) << "a save queues nothing";

    // Edit, then load the file back.
    tree.GetOut(2)->SetGain(12);
    g_bParamsDirty = 1;
    host.names.clear();
    host.answers.push_back(Path("Club.QXDS.qxds"));
    ASSERT_TRUE(commands.LoadPresetFile());
    EXPECT_FALSE(host.asks.back().save);
    EXPECT_EQ(host.asks.back().folder, dir.string()) << "the folder of the last chosen file";
    EXPECT_EQ(tree.GetOut(2)->GetGain(), 321);
    EXPECT_EQ(g_bParamsDirty.load(), 0);
    EXPECT_EQ(host.names, std::vector<std::string>{"Club.QXDS"});
    // A single-preset load queues exactly one store, with the arguments (0, 0).
    EXPECT_EQ(sync.stores, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(sync.pushedUnderLock);
    EXPECT_EQ(host.channelRefreshes, 1);
    EXPECT_EQ(host.imageRefreshes, 1);
    EXPECT_EQ(host.selectionChecks, 1);
    // The store happened under g_csLink while the refreshes did not, so the lock is released
    // before the pages are refreshed.
    EXPECT_FALSE(host.lockHeldAtRefresh) << "pages are refreshed after the lock is released";
    EXPECT_TRUE(Shown().empty());
}

// Every command with a dialog is run with no answer queued; each must stop after asking and touch
// no file, folder, global or device.
TEST_F(PresetFileCommandsTest, ACancelledDialogDoesNothingAndRemembersNothing)
{
    g_bParamsDirty = 1;
    EXPECT_EQ(commands.SavePresetFile(), 0);
    EXPECT_FALSE(commands.LoadPresetFile());
    EXPECT_FALSE(commands.ChooseAllPresetsFile());
    EXPECT_FALSE(commands.LoadAllPresetsFile());
    EXPECT_FALSE(commands.SaveOutputMapFile());
    EXPECT_FALSE(commands.LoadOutputMapFile());
    // Six commands, each asked exactly once.
    EXPECT_EQ(host.asks.size(), 6u);
    EXPECT_TRUE(host.remembered.empty());
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(g_strAllPresetsPath.empty());
    // A cancel leaves the changed mark set.
    EXPECT_EQ(g_bParamsDirty.load(), 1);
    EXPECT_EQ(host.Refreshes() + sync.pushes + static_cast<int>(sync.stores.size()), 0);
}

TEST_F(PresetFileCommandsTest, ARefusedFileChangesNothingAndSaysSo)
{
    // A valid pair of files to spoil.
    host.answers.push_back(Path("good.qxds"));
    ASSERT_EQ(commands.SavePresetFile(), 1);
    // ChooseAllPresetsFile only records the path; WriteAllPresetsFile then writes the current
    // presets to it.
    host.answers.push_back(Path("good.qxda"));
    ASSERT_TRUE(commands.ChooseAllPresetsFile());
    ASSERT_TRUE(commands.WriteAllPresetsFile());
    auto preset = Bytes(Path("good.qxds"));
    auto all = Bytes(Path("good.qxda"));
    ASSERT_EQ(preset.size(), kPresetFileBytes);
    ASSERT_EQ(all.size(), kAllPresetsFileBytes);

    // Flips one bit in the fourth byte, inside the file's leading check bytes, which the load must
    // reject.
    auto badMagic = [](std::vector<std::uint8_t> b) {
        b[3] ^= 0x20;
        return b;
    };
    // One byte short of the exact size each load requires.
    auto cut = [](std::vector<std::uint8_t> b) {
        b.resize(b.size() - 1);
        return b;
    };
    Write(Path("magic.qxds"), badMagic(preset));
    Write(Path("short.qxds"), cut(preset));
    Write(Path("all-magic.qxda"), badMagic(all));
    Write(Path("all-short.qxda"), cut(all));
    // A valid preset file presented under the all-presets extension, so the load has to judge the
    // content rather than the name.
    Write(Path("preset-as-all.qxda"), preset);
    ::mkfifo(Path("fifo.qxds").c_str(), 0600);

    const struct {
        const char *file;
        bool all;
    } cases[] = {
        {"magic.qxds", false},     {"short.qxds", false},     {"missing.qxds", false}, {"fifo.qxds", false},
        {"all-magic.qxda", true},  {"all-short.qxda", true},  {"preset-as-all.qxda", true},
        {"missing.qxda", true},
    };
    // Something in every place a load writes, different from the files.
    tree.GetOut(0)->SetGain(77);
    // Each global a load writes gets a value the files do not hold, so any partial load before the
    // refusal would show up below.
    g_nInputSource = 2;
    g_nSelInput = 2;
    g_nInputGroup = 1;
    g_MachinePresets[3].bytes[0] = 'Q';
    const DeviceImage curBefore = g_CurImage;
    const auto presetsBefore = g_MachinePresets;
    for (const auto &c : cases) {
        // Cleared for each case, so Shown lists only this case's message.
        boxes.Clear();
        g_bParamsDirty = 1;
        host.answers.push_back(Path(c.file));
        EXPECT_FALSE(c.all ? commands.LoadAllPresetsFile() : commands.LoadPresetFile()) << c.file;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.all ? "Read all presets file error!" : "Read presets file  error!"})
            << c.file;
        ASSERT_FALSE(boxes.Shown().empty());
        // The English refusal carries code -3; the Chinese one further down expects -2.
        EXPECT_EQ(boxes.Shown()[0].code, -3);
        EXPECT_EQ(g_bParamsDirty.load(), 1) << c.file << ": the changed mark stays";
        EXPECT_EQ(tree.GetOut(0)->GetGain(), 77) << c.file;
        EXPECT_EQ(g_CurImage.bytes, curBefore.bytes) << c.file;
        EXPECT_EQ(g_MachinePresets[3].bytes, presetsBefore[3].bytes) << c.file;
        EXPECT_EQ(g_nInputSource.load(), 2) << c.file;
        EXPECT_EQ(g_nSelInput.load(), 2) << c.file;
        EXPECT_EQ(g_nInputGroup.load(), 1) << c.file;
        // Even a refused load must leave g_csLink free.
        EXPECT_FALSE(LinkLockHeld()) << c.file;
    }
    EXPECT_EQ(host.Refreshes(), 0);
    EXPECT_TRUE(sync.stores.empty());
    EXPECT_EQ(sync.pushes, 0);

    // In the Chinese interface the same refusal speaks Chinese with the Chinese caption.
    boxes.Clear();
    g_bChinese = 1;
    host.answers.push_back(Path("short.qxds"));
    EXPECT_FALSE(commands.LoadPresetFile());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "读场景文件错误!");
    EXPECT_EQ(boxes.Shown()[0].code, -2);
}

TEST_F(PresetFileCommandsTest, AFailedSaveShowsTheErrorAndKeepsTheOldFileTheNameAndTheMark)
{
    host.answers.push_back(Path("keep.qxds"));
    ASSERT_EQ(commands.SavePresetFile(), 1);
    const auto old = Bytes(Path("keep.qxds"));
    host.names.clear();
    fs::create_directories(Path("taken.qxds"));  // a folder stands where the file would go

    tree.GetOut(1)->SetGain(5);
    // Makes the scratch folder read-only and checks whether writes are really refused; a superuser
    // keeps write access, so the keep.qxds case is added only where the restriction holds.
    const bool readOnlyHolds = [&] {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        const bool holds = ::access(dir.c_str(), W_OK) != 0;  // not for a superuser
        return holds;
    }();
    // A folder standing at the target name, and a path whose folders do not exist: both must fail
    // the write.
    std::vector<std::string> targets = {Path("taken.qxds"), Path("no/such/folder/x.qxds")};
    if (readOnlyHolds)
        targets.push_back(Path("keep.qxds"));
    for (const auto &target : targets) {
        boxes.Clear();
        g_bParamsDirty = 1;
        host.answers.push_back(target);
        // -1 marks a failed write, as distinct from 0 for a cancel.
        EXPECT_EQ(commands.SavePresetFile(), -1) << target;
        EXPECT_EQ(Shown(), std::vector<std::string>{"Save presets file error!"}) << target;
        EXPECT_EQ(g_bParamsDirty.load(), 1) << target;
    }
    EXPECT_TRUE(host.names.empty()) << "the preset keeps its name";
    // Write access comes back before the old file is read again and compared.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(Bytes(Path("keep.qxds")), old) << "the old file is untouched";
    if (!readOnlyHolds)
        GTEST_LOG_(INFO) << "running as a superuser: the read-only folder case was not checked";

    // The all-presets and map saves report their own errors.
    boxes.Clear();
    // The all-presets path points at a directory, so the write fails without any dialog being
    // opened.
    g_strAllPresetsPath = Path("taken.qxds");
    EXPECT_FALSE(commands.WriteAllPresetsFile());
    host.answers.push_back(Path("no/such/folder/m"));
    EXPECT_FALSE(commands.SaveOutputMapFile());
    // Each kind of save reports its own message, in the order the saves ran.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Save all presets file error!", "Save output map error!"}));
}

TEST_F(PresetFileCommandsTest, AllPresetsRoundTripByteForByteAndTheLoadPushesAndShowsTheName)
{
    // Presets as a device holds them: every value within range.
    tree.FillImage();
    // Each preset is a copy of the filled image with its first byte set to 'A' + p, so preset 5
    // starts with 'F', which the load checks below.
    for (int p = 0; p < kMachinePresetCount; ++p) {
        g_MachinePresets[p] = g_CurImage;
        g_MachinePresets[p].bytes[0] = static_cast<std::uint8_t>('A' + p);
    }
    std::memcpy(g_CurImage.bytes.data(), "Night\0", 6);
    // Set here and read back after the load as g_nInputGroup 1 and g_nSelInput 3, which the file
    // must carry.
    g_nInputGroupByte = 1;
    g_nInputSource = 3;
    // A name without an extension gets .qxda, as the path check below shows.
    host.answers.push_back(Path("all"));
    ASSERT_TRUE(commands.ChooseAllPresetsFile());
    EXPECT_EQ(g_strAllPresetsPath.Get(), Path("all.qxda"));
    EXPECT_EQ(host.asks.back().filter, ".qxda|*.qxda||");
    ASSERT_TRUE(commands.WriteAllPresetsFile());
    const auto first = Bytes(Path("all.qxda"));

    // Everything changes, then the file comes back.
    ResetDeviceImageGlobals();
    g_nSelInput = 0;
    g_nInputGroup = 0;
    g_bParamsDirty = 1;
    host.answers.push_back(Path("all.qxda"));
    ASSERT_TRUE(commands.LoadAllPresetsFile());
    EXPECT_EQ(g_MachinePresets[5].bytes[0], 'F');
    EXPECT_EQ(g_nSelInput.load(), 3);
    EXPECT_EQ(g_nInputGroup.load(), 1);
    EXPECT_EQ(g_bParamsDirty.load(), 0);
    EXPECT_EQ(sync.pushes, 1);
    EXPECT_TRUE(sync.pushedUnderLock);
    // The load restores speaker types twice, first with flag 1 and then with 0.
    EXPECT_EQ(sync.restores, (std::vector<int>{1, 0}));
    EXPECT_EQ(host.loadedNames, 1);
    EXPECT_EQ(host.imageRefreshes, 1);
    EXPECT_FALSE(host.lockHeldAtRefresh);

    // Writing the loaded presets to a second file and comparing it to the first proves the load
    // kept every byte.
    g_strAllPresetsPath = Path("again.qxda");
    ASSERT_TRUE(commands.WriteAllPresetsFile());
    const auto again = Bytes(Path("again.qxda"));
    ASSERT_EQ(again.size(), first.size());
    // ASSERT stops at the first differing byte, so a mismatch reports its offset once.
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(again[i], first[i]) << "first difference at byte " << i;
}

// The map save remembers only the map folder; the preset and all-presets folders stay empty.
TEST_F(PresetFileCommandsTest, EachKindKeepsItsOwnFolderAndMapFilesRoundTrip)
{
    fs::create_directories(dir / "maps");
    host.answers.push_back((dir / "maps" / "front").string());
    ASSERT_TRUE(commands.SaveOutputMapFile());
    EXPECT_TRUE(fs::exists(dir / "maps" / "front.lygc"));
    EXPECT_EQ(host.asks.back().ext, "lygc");
    EXPECT_EQ(host.folders[kFolderOutputMap], (dir / "maps").string());
    EXPECT_TRUE(host.folders[kFolderPresetFile].empty());
    EXPECT_TRUE(host.folders[kFolderAllPresets].empty());

    g_SpeakerTypes[4] = 9;
    host.answers.push_back((dir / "maps" / "front.lygc").string());
    ASSERT_TRUE(commands.LoadOutputMapFile());
    // The saved map held the default type at index 4, so loading it overwrites the 9 set just
    // before.
    EXPECT_EQ(g_SpeakerTypes[4].load(), kDefaultSpeakerType);
    EXPECT_EQ(host.Refreshes(), 0) << "a map load refreshes nothing";
    EXPECT_EQ(sync.pushes, 0);

    // A three-byte file is not a valid map, so the load is refused with the map's own message.
    Write(dir / "maps" / "bad.lygc", {1, 2, 3});
    host.answers.push_back((dir / "maps" / "bad.lygc").string());
    EXPECT_FALSE(commands.LoadOutputMapFile());
    EXPECT_EQ(Shown(), std::vector<std::string>{"Read output map error!"});
}

// With no chosen path the write fails silently: no box is shown and the folder stays empty.
TEST_F(PresetFileCommandsTest, WritingWithoutAChosenFileWritesNothing)
{
    g_strAllPresetsPath = std::string();
    EXPECT_FALSE(commands.WriteAllPresetsFile());
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(fs::is_empty(dir));
}
