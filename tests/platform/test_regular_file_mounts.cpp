// Saves on the file systems a desktop user meets beside the local disk, mounted for real: ext4
// without birth times, where a freed inode comes straight back for the next file; tmpfs; bindfs, a
// FUSE mount with the folder's own inode numbers and no unnamed files; a FUSE passthrough that
// numbers inodes itself, a new number for each name, as many network mounts do, and keeps no
// extended attributes, on libfuse 3 and on libfuse 2 (whose high-level interface drops a change of
// the access time alone); sshfs; NTFS through ntfs-3g, with its default options (no modes of its
// own) and with a fixed mode for every file; exFAT with a fixed mode; and FAT through fusefat.
// Mounting needs root; CI runs these as root.
#include "platform/RegularFile.h"
#include "platform/ReplaceFileSteps.h"
#include "platform/Settings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Mounts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using test_child::TheUser;
using test_mount::Kind;

namespace {

std::string Slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The files of the user's beside the saved ones that bear the names of temporary files.
const std::vector<std::string> kUsersFiles = {"car.qxds.tmp-0123456789ab", "app.conf.tmp-deadbeefcafe"};

// The names in a folder that saves give their temporary files, but for the user's own files.
std::vector<std::string> Temporaries(const fs::path &dir)
{
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos &&
            std::find(kUsersFiles.begin(), kUsersFiles.end(), name) == kUsersFiles.end())
            found.push_back(name);
    }
    return found;
}

// What a save writes: a preset file, or a value of the settings file, in the folder `dir`.
enum class What { Preset, Settings };

fs::path FileOf(What what, const fs::path &dir)
{
    return dir / (what == What::Preset ? "car.qxds" : "app.conf");
}

bool Save(What what, const fs::path &dir, const std::string &value)
{
    if (what == What::Preset)
        return ReplaceFile(FileOf(what, dir).string(), value) == ReplaceStatus::Ok;
    return CFileSettings(FileOf(what, dir).string()).Write("DspMcu", "Language", value);
}

std::string Saved(What what, const fs::path &dir)
{
    if (what == What::Preset)
        return Slurp(FileOf(what, dir));
    return CFileSettings(FileOf(what, dir).string()).ReadString("DspMcu", "Language");
}

// A save by the user, in a child process; true when it says it is done.
bool SaveAsTheUser(What what, const fs::path &dir, const std::string &value)
{
    return test_child::RunInChild([&] { return Save(what, dir, value) ? 0 : 1; }, TheUser()).Code() == 0;
}

// The user writes a file of their own at `path`, as any program would.
void WriteAsTheUser(const fs::path &path, const std::string &text)
{
    const test_child::Ended wrote = test_child::RunInChild(
        [&] {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            return ok && ::close(fd) == 0 ? 0 : 1;
        },
        TheUser());
    EXPECT_EQ(wrote.Code(), 0) << path;
}

bool Sticky(const fs::path &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) != 0;
}

// True when a saved file still bears a mark of a temporary file: the sticky bit, or an access
// time before 2018 (the marks' are between 2000 and 2017).
bool BearsAMark(const fs::path &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || (st.st_mode & S_ISVTX) != 0 || st.st_atim.tv_sec < 1514764800;
}

// True when a file the user makes in `dir` with the sticky bit has it (bindfs and ntfs-3g drop it).
bool NewFilesKeepTheStickyBit(const fs::path &dir)
{
    const fs::path probe = dir / "probe-sticky";
    const test_child::Ended made = test_child::RunInChild(
        [&] {
            const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 01644);
            struct stat st {};
            const bool sticky = fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & S_ISVTX) != 0;
            return sticky && ::close(fd) == 0 && ::unlink(probe.c_str()) == 0 ? 0 : 1;
        },
        TheUser());
    fs::remove(probe);
    return made.Code() == 0;
}

// What a save killed while it made its temporary file by name leaves where the file system drops
// the sticky bit it is made with: an empty file without any mark of a save's, which no save tells
// from an empty file of the user's.
bool EmptyAndUnmarked(const fs::path &path)
{
    char value[1];
    return fs::file_size(path) == 0 && !Sticky(path) &&
           ::getxattr(path.c_str(), "user.zk470.save", value, 0) < 0;
}

// True where every file is of mode 0200: the settings file cannot be read there.
bool FixedMode(std::optional<Kind> kind)
{
    return kind == Kind::NtfsFixedMode || kind == Kind::ExfatFixedMode;
}

// True where no mark of a temporary file reads back as it was set: every file of mode 0200 (an
// attribute needs a file that can be read), or FAT (no sticky bit, no attributes, an access date
// without a time). No save tells its temporary files there, and a killed save's stays.
bool KeepsNoMark(std::optional<Kind> kind)
{
    return FixedMode(kind) || kind == Kind::Fat;
}

// What the user saves on a file system: a preset, and the settings where they can be read.
std::vector<What> Saves(std::optional<Kind> kind)
{
    if (FixedMode(kind))
        return {What::Preset};
    return {What::Preset, What::Settings};
}

// What makes the file system the case it stands for: no birth times on the ext4 image, another
// inode number for a second name on the renumbering passthroughs, every file of mode 0200 where the
// mode is fixed, one link for a hard-linked file's first name on sshfs, a change of the access time
// alone that answers 0 and changes nothing on libfuse 2 (`touch -a`; fusefat is built on it too).
void ExpectItIsWhatItStandsFor(Kind kind, const fs::path &dir)
{
    const fs::path a = dir / "probe-a", b = dir / "probe-b";
    std::ofstream(a) << "probe";
    struct statx sx {};
    ASSERT_EQ(::statx(AT_FDCWD, a.c_str(), 0, STATX_INO | STATX_BTIME, &sx), 0);
    if (kind == Kind::NtfsFixedMode || kind == Kind::ExfatFixedMode) {
        EXPECT_EQ(sx.stx_mode & 07777, 0200) << "a new file is not of mode 0200";
    }
    if (kind == Kind::Sshfs) {
        fs::create_hard_link(a, b);
        EXPECT_EQ(fs::hard_link_count(a), 1u) << "sshfs says how many links a file has";
        fs::remove(b);
    }
    if (kind == Kind::Ext4WithoutBirthTimes) {
        EXPECT_EQ(sx.stx_mask & STATX_BTIME, 0u) << "the image keeps birth times";
    }
    if (kind == Kind::Fuse2 || kind == Kind::Fat) {
        const int fd = ::open(a.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const struct timespec accessed[2] = {{978307200, 0}, {0, UTIME_OMIT}};  // 2001-01-01
        EXPECT_EQ(::futimens(fd, accessed), 0);
        struct stat st {};
        EXPECT_EQ(::fstat(fd, &st), 0);
        ::close(fd);
        EXPECT_NE(st.st_atim.tv_sec, 978307200) << "the access time alone is changed";
    }
    if (kind == Kind::Fat) {
        EXPECT_EQ(sx.stx_mode & 07777, 0700) << "a new file is not of mode 0700";
    }
    if (kind == Kind::RenumberingFuse || kind == Kind::Fuse2) {
        fs::create_hard_link(a, b);
        struct stat sa {}, sb {};
        ASSERT_EQ(::stat(a.c_str(), &sa) | ::stat(b.c_str(), &sb), 0);
        EXPECT_NE(sa.st_ino, sb.st_ino) << "the passthrough gives a second name the same number";
        fs::remove(b);
    }
    fs::remove(a);
}

// A folder of the user's on a file system of the kind a test case names, mounted for it.
class SavesOnFileSystems : public testing::TestWithParam<std::optional<Kind>> {
protected:
    void SetUp() override
    {
        if (GetParam() && ::geteuid() != 0)
            GTEST_SKIP() << "only root mounts file systems; CI runs this as root";
        if (GetParam()) {
            m_mount.emplace(*GetParam(), m_top.Path());
            ASSERT_TRUE(m_mount->Ok()) << test_mount::Name(*GetParam()) << ": " << m_mount->Error();
            m_dir = m_mount->Point() / "saves";
        } else {
            m_dir = m_top.Path() / "saves";
        }
        fs::create_directories(m_dir);
        // FAT has no owners: its files are the user's by fusefat's uid option.
        if (GetParam() != Kind::Fat)
            test_child::GiveToTheUser(m_dir);
        if (GetParam()) {
            ASSERT_NO_FATAL_FAILURE(ExpectItIsWhatItStandsFor(*GetParam(), m_dir));
        }
        for (const std::string &name : kUsersFiles)
            WriteAsTheUser(m_dir / name, "mine");
    }
    void TearDown() override
    {
        if (!m_dir.empty() && fs::exists(m_dir)) {
            for (const std::string &name : kUsersFiles)
                EXPECT_EQ(Slurp(m_dir / name), "mine") << name;
        }
    }

    test_child::ReachableFolder m_top;  // declared first: it goes after the mount
    std::optional<test_mount::CMount> m_mount;
    fs::path m_dir;
};

}  // namespace

TEST_P(SavesOnFileSystems, AKilledSaveLeavesNothingPastTheNextSave)
{
    // A save killed at each of its steps: the file is whole, old or new, and whatever the kill
    // left is gone after the next save of that file, which leaves the file without the mark of a
    // temporary file. The user's files named like temporary files stay (TearDown).
    const struct {
        What what;
        ReplaceStep killedAt;
    } cases[] = {
        {What::Preset, ReplaceStep::TemporaryOpen},   {What::Preset, ReplaceStep::TemporaryNamed},
        {What::Preset, ReplaceStep::Renamed},         {What::Settings, ReplaceStep::TemporaryOpen},
        {What::Settings, ReplaceStep::TemporaryNamed}, {What::Settings, ReplaceStep::Renamed},
    };
    for (const auto &c : cases) {
        if (FixedMode(GetParam()) && c.what == What::Settings)
            continue;
        SCOPED_TRACE(testing::Message() << (c.what == What::Preset ? "a preset" : "the settings")
                                        << ", killed at step " << static_cast<int>(c.killedAt));
        ASSERT_TRUE(SaveAsTheUser(c.what, m_dir, "before"));
        const test_child::Ended killed = test_child::RunInChild(
            [&] {
                ReplaceFileSteps steps;
                steps.at = [&](ReplaceStep step) {
                    if (step == c.killedAt)
                        ::raise(SIGKILL);
                };
                SetReplaceFileSteps(&steps);
                Save(c.what, m_dir, "killed");
                return 0;
            },
            TheUser());
        ASSERT_TRUE(WIFSIGNALED(killed.status)) << killed.status << killed.said;
        EXPECT_EQ(Saved(c.what, m_dir), c.killedAt == ReplaceStep::Renamed ? "killed" : "before");
        EXPECT_LE(Temporaries(m_dir).size(), 1u);

        const std::vector<std::string> left = Temporaries(m_dir);
        ASSERT_TRUE(SaveAsTheUser(c.what, m_dir, "next"));
        EXPECT_EQ(Temporaries(m_dir), KeepsNoMark(GetParam()) ? left : std::vector<std::string>{});
        EXPECT_FALSE(BearsAMark(FileOf(c.what, m_dir)));  // before a read sets the access time
        EXPECT_EQ(Saved(c.what, m_dir), "next");
        for (const std::string &name : Temporaries(m_dir))
            fs::remove(m_dir / name);
    }
}

TEST_P(SavesOnFileSystems, AFileOfTheUsersAtTheNameOfARemovedLeftoverStays)
{
    // A killed save's temporary file, removed by hand; then the user writes a file of their own
    // at its name, which may get the same inode (ext4 hands a freed one straight back) or the same
    // number (a passthrough that numbers names). The next save keeps it, also an empty one at the
    // name of a save killed before it marked its file, whose digits check as that save's did.
    const struct {
        const char *name;
        ReplaceStep killedAt;
        std::string usersText;
    } cases[] = {
        {"killed before the rename, a file with text", ReplaceStep::TemporaryNamed, "the user's"},
        {"killed before its mark, an empty file", ReplaceStep::TemporaryMade, ""},
    };
    for (const auto &c : cases) {
        for (const What what : Saves(GetParam())) {
            SCOPED_TRACE(testing::Message() << (what == What::Preset ? "a preset, " : "the settings, ") << c.name);
            ASSERT_TRUE(SaveAsTheUser(what, m_dir, "before"));
            const test_child::Ended killed = test_child::RunInChild(
                [&] {
                    ReplaceFileSteps steps;
                    steps.namedTemporary = true;  // as where there are no unnamed files
                    steps.at = [&](ReplaceStep step) {
                        if (step == c.killedAt)
                            ::raise(SIGKILL);
                    };
                    SetReplaceFileSteps(&steps);
                    Save(what, m_dir, "killed");
                    return 0;
                },
                TheUser());
            ASSERT_TRUE(WIFSIGNALED(killed.status)) << killed.status << killed.said;
            const std::vector<std::string> left = Temporaries(m_dir);
            ASSERT_EQ(left.size(), 1u);
            fs::remove(m_dir / left.front());
            WriteAsTheUser(m_dir / left.front(), c.usersText);

            ASSERT_TRUE(SaveAsTheUser(what, m_dir, "next"));
            EXPECT_TRUE(fs::exists(m_dir / left.front()));
            EXPECT_EQ(Slurp(m_dir / left.front()), c.usersText);
            EXPECT_EQ(Saved(what, m_dir), "next");
            fs::remove(m_dir / left.front());
        }
    }
}

TEST_P(SavesOnFileSystems, SavesKilledAtAnyMomentLeaveNothingPastTheNextSave)
{
    // The user's saves of a preset and of the settings, one after the other, killed at a moment
    // drawn at random: whatever the kill met, the next saves leave no temporary file and no mark.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> after(0, 3000);
    const bool stickyAtBirth = NewFilesKeepTheStickyBit(m_dir);
    for (int round = 0; round < 20; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = test_child::StartInChild(
            [&] {
                ::close(ready[0]);
                char byte = 1;
                (void)!::write(ready[1], &byte, 1);
                for (int n = 0;; ++n)
                    for (const What what : Saves(GetParam()))
                        Save(what, m_dir, "saved " + std::to_string(n));
                return 0;
            },
            TheUser());
        ASSERT_GT(child, 0);
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(after(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        for (const What what : Saves(GetParam()))
            ASSERT_TRUE(SaveAsTheUser(what, m_dir, "after " + std::to_string(round)));
        // Where no mark is kept, what a kill left stays; it goes before the next round. Where a new
        // file loses its sticky bit, so does the empty file of a kill while the save made it.
        if (!KeepsNoMark(GetParam())) {
            std::vector<std::string> left = Temporaries(m_dir);
            if (!stickyAtBirth)
                std::erase_if(left, [&](const std::string &name) { return EmptyAndUnmarked(m_dir / name); });
            EXPECT_EQ(left, std::vector<std::string>{}) << "round " << round;
        }
        for (const std::string &name : Temporaries(m_dir))
            fs::remove(m_dir / name);
        for (const What what : Saves(GetParam())) {
            EXPECT_FALSE(BearsAMark(FileOf(what, m_dir))) << round;  // before a read sets the access time
            EXPECT_EQ(Saved(what, m_dir), "after " + std::to_string(round));
        }
    }
}

TEST_P(SavesOnFileSystems, NoSaveRemovesAFileOfTheUsersWhateverItsMode)
{
    // Files of the user's named as the temporary files of the settings and of a preset are named,
    // of every mode (where the file system keeps it), empty or not, hard-linked or not; the user
    // saves both twice (a language switch writes the settings). Every one of them stays.
    const struct {
        const char *suffix;
        mode_t mode;
        bool empty;
        bool linked;  // a second name elsewhere in the folder
    } files[] = {
        {".tmp-00000000a200", 0200, false, false}, {".tmp-0000000a1200", 01200, false, false},
        {".tmp-0000000a1600", 01600, false, false}, {".tmp-0000000a1644", 01644, false, false},
        {".tmp-00000000a600", 0600, false, false}, {".tmp-00000000a644", 0644, false, false},
        {".tmp-0000e0000200", 0200, true, false},  {".tmp-00001100a200", 0200, false, true},
        {".tmp-0000110a1644", 01644, false, true},
    };
    std::vector<fs::path> made;
    for (const What what : {What::Preset, What::Settings}) {  // the settings' names even where they are not saved
        for (const auto &f : files) {
            const fs::path path = m_dir / (FileOf(what, m_dir).filename().string() + f.suffix);
            WriteAsTheUser(path, f.empty ? "" : "mine");
            // A file system with a mode of its own for every file keeps that one.
            (void)::chmod(path.c_str(), f.mode);
            if (f.linked)
                (void)::link(path.c_str(), (path.string() + "-linked").c_str());
            made.push_back(path);
        }
    }
    for (const char *language : {"English", "Chinese"})
        for (const What what : Saves(GetParam()))
            ASSERT_TRUE(SaveAsTheUser(what, m_dir, language));
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Read back by the test, which, when it is not root, is the user: a file of mode 0200 is
        // given the read bit first.
        if (::geteuid() != 0)
            (void)::chmod(made[i].c_str(), 0600);
        EXPECT_TRUE(fs::exists(made[i]) && Slurp(made[i]) == (files[i % std::size(files)].empty ? "" : "mine")) << made[i];
    }
    for (const What what : Saves(GetParam()))
        EXPECT_EQ(Saved(what, m_dir), "Chinese");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SavesOnFileSystems,
                         testing::Values(std::nullopt, Kind::Ext4WithoutBirthTimes, Kind::Tmpfs, Kind::Bindfs,
                                         Kind::RenumberingFuse, Kind::Fuse2, Kind::Sshfs, Kind::Ntfs,
                                         Kind::NtfsFixedMode, Kind::ExfatFixedMode, Kind::Fat),
                         [](const testing::TestParamInfo<std::optional<Kind>> &info) -> std::string {
                             if (!info.param)
                                 return "TheTestsFolder";
                             switch (*info.param) {
                             case Kind::Ext4WithoutBirthTimes:
                                 return "Ext4WithoutBirthTimes";
                             case Kind::Tmpfs:
                                 return "Tmpfs";
                             case Kind::Bindfs:
                                 return "Bindfs";
                             case Kind::Sshfs:
                                 return "Sshfs";
                             case Kind::Ntfs:
                                 return "Ntfs";
                             case Kind::NtfsFixedMode:
                                 return "NtfsWithAFixedMode";
                             case Kind::ExfatFixedMode:
                                 return "ExfatWithAFixedMode";
                             case Kind::Fuse2:
                                 return "FuseOnLibfuse2";
                             case Kind::Fat:
                                 return "Fat";
                             default:
                                 return "FuseThatNumbersInodesItself";
                             }
                         });

TEST(SavesOnAFailingDisk, ASaveWhoseFolderSyncFailsIsDoneAndSaysSo)
{
    // The file holds the new bytes once it is renamed: a folder sync that fails after that (EIO)
    // does not make the save a lost one. It is said on stderr, and the settings store says no
    // "not saved".
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root mounts file systems; CI runs this as root";
    test_child::ReachableFolder top;
    test_mount::CMount mount(Kind::FailingFolderSyncs, top.Path());
    ASSERT_TRUE(mount.Ok()) << mount.Error();
    const fs::path dir = mount.Point();
    const test_child::Ended run = test_child::RunInChild([&] {
        const bool preset = Save(What::Preset, dir, "new bytes");
        const bool settings = Save(What::Settings, dir, "English");
        std::fprintf(stderr, "preset %s, settings %s\n", preset ? "saved" : "not saved",
                     settings ? "saved" : "not saved");
        return 0;
    });
    const std::string notConfirmed = " is saved, but whether it outlives a power loss is not confirmed: "
                                     "Input/output error\n";
    EXPECT_EQ(run.said, "zk470: " + FileOf(What::Preset, dir).string() + notConfirmed + "zk470: " +
                            FileOf(What::Settings, dir).string() + notConfirmed + "preset saved, settings saved\n");
    EXPECT_EQ(Saved(What::Preset, dir), "new bytes");
    EXPECT_EQ(Saved(What::Settings, dir), "English");
}

TEST(NewFilesOnFileSystems, ANewFileGetsTheModeOfAFileAnyProgramMakesThere)
{
    // A new preset and a new settings file get the permission bits that a file any program makes
    // in that folder gets (touch, or the bits the settings ask for), under each umask: there the
    // file system decides, by the umask, the folder's default ACL or a FUSE server's own umask.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root mounts file systems; CI runs this as root";
    const std::optional<Kind> kinds[] = {std::nullopt, Kind::Tmpfs, Kind::Bindfs, Kind::BindfsOverAclFolder,
                                         Kind::Sshfs};
    for (const std::optional<Kind> kind : kinds) {
        SCOPED_TRACE(kind ? test_mount::Name(*kind) : "the tests' folder");
        test_child::ReachableFolder top;
        std::optional<test_mount::CMount> mount;
        if (kind) {
            mount.emplace(*kind, top.Path());
            ASSERT_TRUE(mount->Ok()) << mount->Error();
        }
        const fs::path dir = (kind ? mount->Point() : top.Path()) / "new";
        fs::create_directories(dir);
        test_child::GiveToTheUser(dir);
        for (const mode_t umask : {077, 022, 002}) {
            SCOPED_TRACE(testing::Message() << "umask " << std::oct << umask);
            const test_child::Ended run = test_child::RunInChild(
                [&] {
                    ::umask(umask);
                    const auto touch = [](const fs::path &path, mode_t mode) {
                        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
                        return fd >= 0 && ::close(fd) == 0;
                    };
                    const bool preset = Save(What::Preset, dir, "new");
                    const bool settings = Save(What::Settings, dir, "English");
                    const bool touched = touch(dir / "touched.qxds", 0666) && touch(dir / "touched.conf", 0600);
                    std::fprintf(stderr, "%s%s%s", preset ? "" : "preset not saved; ",
                                 settings ? "" : "settings not saved; ", touched ? "" : "not touched; ");
                    return preset && settings && touched ? 0 : 1;
                },
                TheUser());
            ASSERT_EQ(run.Code(), 0) << run.said;
            const auto mode = [](const fs::path &path) {
                struct stat st {};
                ::stat(path.c_str(), &st);
                return st.st_mode & 07777;
            };
            EXPECT_EQ(mode(FileOf(What::Preset, dir)), mode(dir / "touched.qxds"));
            EXPECT_EQ(mode(FileOf(What::Settings, dir)), mode(dir / "touched.conf"));
            for (const auto &entry : fs::directory_iterator(dir))
                fs::remove(entry.path());
        }
    }
}
