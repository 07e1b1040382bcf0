#include "model/PresetFiles.h"
#include "platform/GlobalData.h"
#include "platform/RegularFile.h"
#include "platform/ReplaceFileSteps.h"
#include "platform/Settings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/Deadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path &p, const std::string &text)
{
    std::ofstream(p, std::ios::binary) << text;
}

std::string Slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The names in a folder that a save gives its temporary files.
std::vector<std::string> Temporaries(const fs::path &dir)
{
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

// True where the file system makes unnamed files (O_TMPFILE).
bool HasUnnamedFiles(const fs::path &dir)
{
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

using test_child::GiveToTheUser;
using test_child::kOtherGroup;
using test_child::kOtherUser;
using test_child::TheUser;

// The machine's rule for links in sticky folders that everyone may write to
// (fs.protected_symlinks): on, off, or nullopt when it cannot be read. Tests read it and never
// change it: no namespace isolates it, so every other process would run under the changed rule.
std::optional<bool> LinksProtected()
{
    std::string value;
    std::ifstream("/proc/sys/fs/protected_symlinks") >> value;
    if (value.empty())
        return std::nullopt;
    return value != "0";
}

}  // namespace

TEST(RegularFile, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElse)
{
    const fs::path dir = ScratchDir("regular-file");
    WriteText(dir / "ten", "0123456789");
    WriteText(dir / "empty", "");
    fs::create_symlink(dir / "ten", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");

    struct Case {
        fs::path path;
        std::size_t limit;
        FileReadStatus status;
        std::string text;
    };
    const Case cases[] = {
        {dir / "ten", 10, FileReadStatus::Ok, "0123456789"},  // exactly at the limit
        {dir / "ten", 9, FileReadStatus::TooLarge, ""},
        {dir / "empty", 0, FileReadStatus::Ok, ""},
        {dir / "link", 100, FileReadStatus::Ok, "0123456789"},  // users may symlink their files
        {dir / "missing", 100, FileReadStatus::Missing, ""},
        {dir / "dangling", 100, FileReadStatus::Missing, ""},
        {dir / "ten" / "below", 100, FileReadStatus::Missing, ""},
        {dir / "fifo", 100, FileReadStatus::NotRegular, ""},  // returns at once, no writer needed
        {dir / "folder", 100, FileReadStatus::NotRegular, ""},
        {"/dev/zero", 100, FileReadStatus::NotRegular, ""},
    };
    for (const Case &c : cases) {
        std::string text = "untouched";
        const FileReadStatus status = ReadRegularFile(c.path.string(), c.limit, text);
        EXPECT_EQ(status, c.status) << c.path;
        EXPECT_EQ(text, status == FileReadStatus::Ok ? c.text : "untouched") << c.path;
    }

    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(ReadRegularFile((dir / "ten").string(), 100, bytes), FileReadStatus::Ok);
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes.front(), '0');
}

TEST(RegularFile, UnreadableFileIsAFailureNotAMissingOne)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const fs::path dir = ScratchDir("regular-file");
    WriteText(dir / "secret", "x");
    ::chmod((dir / "secret").c_str(), 0);
    std::string text;
    EXPECT_EQ(ReadRegularFile((dir / "secret").string(), 100, text), FileReadStatus::Failed);
}

TEST(RegularFile, AKilledSaveLeavesNothingPastTheNextSave)
{
    // A save killed at each of its steps, with the unnamed temporary file and with the named one
    // of a file system that has no unnamed files: the file stays whole, and whatever temporary
    // file the kill left is gone after the next save of that file. A file may have a name as long
    // as the file system allows (255 bytes), which leaves no room for a temporary file's mark.
    const fs::path dir = ScratchDir("regular-file");
    const bool unnamedFiles = HasUnnamedFiles(dir);
    std::string longest;
    while (longest.size() < 255)
        longest += "车";
    const fs::path settings = dir / "app.conf";
    const struct {
        const char *name;
        bool namedTemporary;
        ReplaceStep killedAt;
        bool settingsSave;
        bool leftUntilNextSave;  // with unnamed files
        std::string file = "old.qxds";
    } cases[] = {
        {"unnamed, killed while writing", false, ReplaceStep::TemporaryOpen, false, false},
        {"unnamed, killed with the name given", false, ReplaceStep::TemporaryNamed, false, true},
        {"named, killed before its mark", true, ReplaceStep::TemporaryMade, false, true},
        {"named, killed while writing", true, ReplaceStep::TemporaryOpen, false, true},
        {"named, killed before the rename", true, ReplaceStep::TemporaryNamed, false, true},
        {"a settings save, named, killed before the rename", true, ReplaceStep::TemporaryNamed, true, true},
        {"the longest name, unnamed, killed with the name given", false, ReplaceStep::TemporaryNamed, false, true,
         longest},
        {"the longest name, named, killed while writing", true, ReplaceStep::TemporaryOpen, false, true, longest},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path preset = dir / c.file;
        const std::string before(4409, 'o');
        WriteText(preset, before);
        WriteText(settings, "[Network]\nPort=8899\n");
        ReplaceFileSteps steps;
        steps.namedTemporary = c.namedTemporary;
        steps.at = [&c](ReplaceStep step) {
            if (step == c.killedAt)
                ::raise(SIGKILL);
        };
        const auto save = [&] {
            SetReplaceFileSteps(&steps);
            const std::string bytes(4409, 'n');
            const bool saved = c.settingsSave ? CFileSettings(settings.string()).Write("DspMcu", "Language", "English")
                                              : ReplaceFile(preset.string(), bytes) == ReplaceStatus::Ok;
            return saved ? 0 : 1;
        };
        const int status = test_child::RunInChild(save).status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(Slurp(preset), before);
        EXPECT_EQ(Slurp(settings), "[Network]\nPort=8899\n");
        EXPECT_EQ(Temporaries(dir).size(), c.leftUntilNextSave || !unnamedFiles ? 1u : 0u);

        if (c.settingsSave)
            ASSERT_TRUE(CFileSettings(settings.string()).Write("Network", "Port", "1"));
        else
            ASSERT_EQ(ReplaceFile(preset.string(), "again"), ReplaceStatus::Ok);
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
        EXPECT_EQ(Slurp(preset), c.settingsSave ? before : "again");
    }
}

TEST(RegularFile, ASaveLeavesTheTemporaryFileOfOneStillRunning)
{
    // Another instance's save of the same file stands at one of its steps while this one saves
    // it: its temporary file stays, and that save then ends as it should, last.
    const fs::path dir = ScratchDir("regular-file");
    const fs::path file = dir / "shared.conf";
    const struct {
        const char *name;
        bool namedTemporary;
        ReplaceStep heldAt;
    } cases[] = {
        {"named, while it is written", true, ReplaceStep::TemporaryOpen},
        {"named, before the rename", true, ReplaceStep::TemporaryNamed},
        {"unnamed, with its name given", false, ReplaceStep::TemporaryNamed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int ready[2], go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        ReplaceFileSteps steps;
        steps.namedTemporary = c.namedTemporary;
        steps.at = [&](ReplaceStep step) {
            if (step != c.heldAt)
                return;
            char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(go[0], &byte, 1);
        };
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetReplaceFileSteps(&steps);
            ::_exit(ReplaceFile(file.string(), "theirs") == ReplaceStatus::Ok ? 0 : 1);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        const std::vector<std::string> theirs = Temporaries(dir);
        ASSERT_EQ(theirs.size(), 1u);

        ASSERT_EQ(ReplaceFile(file.string(), "mine"), ReplaceStatus::Ok);
        EXPECT_TRUE(fs::exists(dir / theirs.front()));
        EXPECT_EQ(Slurp(file), "mine");

        ASSERT_EQ(::write(go[1], &byte, 1), 1);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(Slurp(file), "theirs");
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    }
}

TEST(RegularFile, NoSaveRemovesAFileOfTheUsersNamedLikeItsTemporaryFiles)
{
    // Files of the user's beside a saved file, named as a save's temporary files are: a save of
    // that file, by the user or by root, removes what a killed save of it left, and never one of
    // these, not even a file that bears the very name of such a leftover after it was removed.
    const bool root = ::geteuid() == 0;
    test_child::ReachableFolder top;
    const std::vector<std::string> usersFiles = {
        "car.qxds.tmp-0123456789ab", "car.qxds.tmp-deadbeefcafe", "meeting.txt.tmp-202406121530",
        "scan.pdf.tmp-0000000000ff", "old.qxds.tmp-deadbeefcafe",
    };
    const struct {
        const char *name;
        bool byRoot;
        bool rootsFiles;  // the folder and its files are root's
    } cases[] = {
        {"the user's files saved by the user", false, false},
        {"the user's files saved by root", true, false},
        {"root's own files saved by root", true, true},
    };
    for (const auto &c : cases) {
        if (c.byRoot && !root)
            continue;
        SCOPED_TRACE(c.name);
        const fs::path dir = top.Path() / c.name;
        const fs::path car = dir / "car.qxds";
        const auto owned = [&](const fs::path &p) {
            if (!c.rootsFiles)
                GiveToTheUser(p);
        };
        const auto usersFile = [&](const fs::path &p) {
            WriteText(p, "mine");
            owned(p);
        };
        fs::create_directories(dir);
        owned(dir);
        usersFile(car);
        for (const auto &name : usersFiles)
            usersFile(dir / name);
        const auto usersFilesKept = [&] {
            for (const auto &name : usersFiles)
                EXPECT_EQ(Slurp(dir / name), "mine") << name;
        };
        const auto save = [&](const ReplaceFileSteps *steps) {
            return test_child::RunInChild(
                [&] {
                    SetReplaceFileSteps(steps);
                    return ReplaceFile(car.string(), "saved") == ReplaceStatus::Ok ? 0 : 1;
                },
                c.byRoot ? std::nullopt : TheUser());
        };

        ReplaceFileSteps killed;
        killed.at = [](ReplaceStep step) {
            if (step == ReplaceStep::TemporaryNamed)
                ::raise(SIGKILL);
        };
        const test_child::Ended kill = save(&killed);
        ASSERT_TRUE(WIFSIGNALED(kill.status)) << kill.status << kill.said;
        std::vector<std::string> left = Temporaries(dir);
        std::erase_if(left, [&](const std::string &name) {
            return std::find(usersFiles.begin(), usersFiles.end(), name) != usersFiles.end();
        });
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(left.front().starts_with("car.qxds.tmp-")) << left.front();

        EXPECT_EQ(save(nullptr).Code(), 0);
        EXPECT_EQ(Slurp(car), "saved");
        EXPECT_FALSE(fs::exists(dir / left.front()));
        usersFilesKept();

        usersFile(dir / left.front());
        EXPECT_EQ(save(nullptr).Code(), 0);
        EXPECT_EQ(Slurp(dir / left.front()), "mine");
        usersFilesKept();
    }
}

TEST(RegularFile, ANewFileGetsTheModeAndTheAclThatAnyNewFileGetsThere)
{
    // A new file, saved unnamed or by name (as on a file system without unnamed files, where it is
    // made with the mark of a temporary file and given its own bits once written), gets the
    // permission bits and ACL that a file any program makes there gets: those of the umask, or of
    // the folder's default ACL, here one that lets the group class and another user read and write
    // and others nothing.
    const fs::path dir = ScratchDir("regular-file");
    const fs::path plain = dir / "plain", shared = dir / "shared";
    fs::create_directories(plain);
    fs::create_directories(shared);
    struct AclEntry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    const AclEntry entries[] = {{0x01, 6, kNoId}, {0x02, 6, kOtherUser}, {0x04, 4, kNoId},
                                {0x10, 6, kNoId}, {0x20, 0, kNoId}};
    std::string acl("\x02\0\0\0", 4);
    acl.append(reinterpret_cast<const char *>(entries), sizeof entries);
    ASSERT_EQ(::setxattr(shared.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0)
        << std::strerror(errno);
    // The permission bits and the ACL of a file.
    const auto describe = [](const fs::path &file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        char text[16];
        std::snprintf(text, sizeof text, "%04o acl ", static_cast<unsigned>(st.st_mode & 07777));
        std::string access(256, '\0');
        const ssize_t n = ::getxattr(file.c_str(), "system.posix_acl_access", access.data(), access.size());
        access.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        std::string hex;
        for (const unsigned char c : access)
            hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        return text + (hex.empty() ? std::string("none") : hex);
    };
    const struct {
        const char *name;
        fs::path folder;
        mode_t umask;
        unsigned newMode;
    } cases[] = {
        {"a preset under the umask 022", plain, 022, 0666},
        {"a preset under the umask 027", plain, 027, 0666},
        {"the settings under the umask 002", plain, 002, 0600},
        {"a preset in a folder with a default ACL", shared, 077, 0666},
    };
    for (const auto &c : cases) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (named ? ", made by name" : ", unnamed"));
            const fs::path saved = c.folder / "saved.qxds", made = c.folder / "made.qxds";
            fs::remove(saved);
            fs::remove(made);
            const test_child::Ended run = test_child::RunInChild([&] {
                ::umask(c.umask);
                ReplaceFileSteps steps;
                steps.namedTemporary = named;
                SetReplaceFileSteps(&steps);
                const bool ok = ReplaceFile(saved.string(), "bytes", ReplaceOptions{.newMode = c.newMode}) ==
                                ReplaceStatus::Ok;
                const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, c.newMode);
                return ok && fd >= 0 && ::close(fd) == 0 ? 0 : 1;
            });
            ASSERT_EQ(run.Code(), 0) << run.said;
            EXPECT_EQ(describe(saved), describe(made));
        }
    }
}

TEST(RegularFile, ASaveOverALinkWritesIntoTheFileItNames)
{
    const bool root = ::geteuid() == 0;
    const fs::path dir = ScratchDir("regular-file");
    const fs::path user = dir / "user", elsewhere = dir / "elsewhere", rootOnly = dir / "root";
    for (const auto &d : {user, elsewhere, rootOnly})
        fs::create_directories(d);
    const std::string secret = "root:$6$salt$hash:19000:0:99999:7:::\n";
    const struct {
        const char *name;
        fs::path target;
        mode_t mode;  // 0: the target is not there yet
        bool asRootOnly;  // the link and the folder are another user's, the target root's
        ReplaceStatus status;
    } cases[] = {
        {"a link to a writable file", elsewhere / "a.qxds", 0640, false, ReplaceStatus::Ok},
        {"a link to a file not made yet", elsewhere / "new.qxds", 0, false, ReplaceStatus::Ok},
        {"a link to a file its owner made read-only", elsewhere / "ro.qxds", 0444, false, ReplaceStatus::ReadOnly},
        {"a user's link to a root:shadow 0640 file", rootOnly / "shadow", 0640, true, ReplaceStatus::Failed},
    };
    // As root the link, its folder and the files it may lead to are another user's.
    if (root) {
        ASSERT_EQ(::chown(user.c_str(), kOtherUser, kOtherGroup), 0);
        ASSERT_EQ(::chown(elsewhere.c_str(), kOtherUser, kOtherGroup), 0);
    }
    for (const auto &c : cases) {
        if (c.asRootOnly && !root)
            continue;
        SCOPED_TRACE(c.name);
        const fs::path link = user / "saved.qxds";
        fs::remove(link);
        fs::remove(c.target);
        if (c.mode != 0) {
            WriteText(c.target, secret);
            ASSERT_EQ(::chmod(c.target.c_str(), c.mode), 0);
            if (root) {
                ASSERT_EQ(::chown(c.target.c_str(), c.asRootOnly ? 0 : kOtherUser, c.asRootOnly ? 42 : kOtherGroup), 0);
            }
        }
        fs::create_symlink(c.target, link);
        if (root) {
            ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherGroup), 0);
        }
        struct stat was {};
        ::stat(c.target.c_str(), &was);

        EXPECT_EQ(ReplaceFile(link.string(), "preset bytes"), c.status);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1)
            << "nothing but the link in its folder";
        struct stat now {};
        ASSERT_EQ(::stat(c.target.c_str(), &now), 0);
        if (c.mode != 0) {
            EXPECT_EQ(now.st_mode & 07777, c.mode);
            EXPECT_EQ(now.st_uid, was.st_uid);
            EXPECT_EQ(now.st_gid, was.st_gid);
        }
        ::chmod(c.target.c_str(), 0600);  // so that the check can read it as any user
        EXPECT_EQ(Slurp(c.target), c.status == ReplaceStatus::Ok ? "preset bytes" : secret);
    }
}

TEST(RegularFile, SettingsAndSavesPassThroughAFolderTheUserMayOnlySearch)
{
    // A home under a folder its user may go through but not list, as /home is on many shared
    // machines (0711, root's). Run as root, a child acts as a user under such a folder of root's;
    // run as a user, the folder is the user's own without the read permission (0111).
    const bool root = ::geteuid() == 0;
    test_child::ReachableFolder top;
    const fs::path outer = top.Path() / "home", home = outer / "user";
    const fs::path settingsFile = home / ".config" / "ZK-470" / "QX-ZK-470-GV1.00_GB2312.conf";
    const fs::path preset = home / "Documents" / "我的 car.qxds";
    const std::vector<std::uint8_t> bytes(4409, 0x5A);
    // With no settings yet the program keeps its default device address; nothing connects here.
    const struct {
        const char *name;
        bool settingsThere;
        std::string address;
    } cases[] = {
        {"settings saved before", true, "127.0.0.1:40123"},
        {"the first start, with no settings folder yet", false, g_strDefaultWifiIp + ":8899"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(outer.c_str(), 0755);
        fs::remove_all(outer);
        fs::create_directories(home / ".config");
        fs::create_directories(preset.parent_path());
        if (c.settingsThere) {
            fs::create_directories(settingsFile.parent_path());
            WriteText(settingsFile, "[Network]\nAddress=127.0.0.1\nPort=40123\n");
        }
        for (const auto &entry : fs::recursive_directory_iterator(home))
            GiveToTheUser(entry.path());
        GiveToTheUser(home);
        ASSERT_EQ(::chmod(outer.c_str(), root ? 0711 : 0111), 0);

        const test_child::Ended run = test_child::RunInChild(
            [&] {
                CFileSettings settings(settingsFile.string());
                LoadNetworkSettings(settings);
                std::fprintf(stderr, "address %s:%d\n", g_strWifiIp.Get().c_str(), g_nWifiPort.load());
                const bool kept = settings.Write("DspMcu", "Language", "English");
                const bool saved = WriteFileBytes(preset.string(), bytes);
                std::fprintf(stderr, "settings %s, preset %s\n", kept ? "saved" : "not saved",
                             saved ? "saved" : "not saved");
                return 0;
            },
            TheUser());
        EXPECT_EQ(run.said, std::string("address ") + c.address + "\nsettings saved, preset saved\n");
        ASSERT_EQ(::chmod(outer.c_str(), 0755), 0);
        EXPECT_EQ(CFileSettings(settingsFile.string()).ReadString("DspMcu", "Language"), "English");
        std::vector<std::uint8_t> read;
        ASSERT_EQ(ReadRegularFile(preset.string(), 8192, read), FileReadStatus::Ok);
        EXPECT_EQ(read, bytes);
    }
}

// What a save on one thread and the flush it leaves on another share in a test: the saving
// thread, whether the save has returned and whether the flush ran.
struct SaveAndFlush {
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false, flushed = false;
    const std::thread::id saving = std::this_thread::get_id();
};

TEST(RegularFile, ASaveIsDurableWhenItSaysItIsDone)
{
    // What each save syncs, in order: the new file before its rename, then the folder that holds
    // it, once the name holds the new bytes; a folder the save had to make is synced into the
    // folder that holds it. Where the user may not read the folder (write and search only), the
    // new file is synced again after the rename, and the whole file system on another thread,
    // which the save does not wait for.
    const bool root = ::geteuid() == 0;
    test_child::ReachableFolder top;
    const fs::path saves = top.Path() / "saves", elsewhere = top.Path() / "elsewhere", drop = top.Path() / "drop";
    const fs::path config = saves / "cfg", program = config / "ZK-470";
    for (const fs::path &d : {saves, elsewhere, drop})
        fs::create_directories(d);
    WriteText(saves / "car.qxds", "old");
    fs::create_symlink(elsewhere / "target.qxds", saves / "link.qxds");
    const std::vector<std::pair<std::string, fs::path>> folders = {
        {"saves", saves}, {"elsewhere", elsewhere}, {"cfg", config}, {"ZK-470", program}, {"drop", drop}};
    const std::string settingsText = "[DspMcu]\nLanguage=English\n";

    const struct {
        const char *name;
        fs::path path;     // where the save goes
        fs::path written;  // the file that gets the new bytes
        bool settings;
        bool flushesAside;  // as the user, who may not read the folder (root may read any)
        const char *synced;
    } cases[] = {
        {"a file replaced", saves / "car.qxds", saves / "car.qxds", false, false,
         "file, folder saves after the rename"},
        {"a new file through a link into another folder", saves / "link.qxds", elsewhere / "target.qxds", false,
         false, "file, folder elsewhere after the rename"},
        {"settings in folders not made yet", program / "app.conf", program / "app.conf", true, false,
         "folder saves, folder cfg, file, folder ZK-470 after the rename"},
        {"a folder the user may write into but not read", drop / "car.qxds", drop / "car.qxds", false, true,
         "file, file after the rename, the file system on another thread after the save returned"},
    };
    // Others may only write into the drop folder and search it; as a user, its owner neither.
    ASSERT_EQ(::chmod(drop.c_str(), root ? 0733 : 0300), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.settings ? settingsText : "new bytes";
        const test_child::Ended run = test_child::RunInChild(
            [&] {
                // The flush of a whole file system comes on a thread of its own; it waits here
                // until the save has returned, which it never would if the save waited for it.
                SaveAndFlush w;
                std::string seen;
                ReplaceFileSteps steps;
                steps.synced = [&](int fd) {
                    struct stat st {};
                    ::fstat(fd, &st);
                    std::string what = "file";
                    for (const auto &[label, folder] : folders) {
                        struct stat fs {};
                        if (S_ISDIR(st.st_mode) && ::stat(folder.c_str(), &fs) == 0 && fs.st_ino == st.st_ino)
                            what = "folder " + label;
                    }
                    std::string now;
                    if (ReadRegularFile(c.written.string(), 4096, now) == FileReadStatus::Ok && now == bytes)
                        what += " after the rename";
                    std::unique_lock lock(w.mutex);
                    if (std::this_thread::get_id() != w.saving) {
                        const bool after = w.changed.wait_for(lock, std::chrono::milliseconds(kTestDeadlineMs), [&] { return w.returned; });
                        what = std::string("the file system on another thread ") +
                               (after ? "after the save returned" : "while the save waited for it");
                        w.flushed = true;
                        w.changed.notify_all();
                    }
                    seen += (seen.empty() ? "" : ", ") + what;
                };
                SetReplaceFileSteps(&steps);
                const bool saved = c.settings ? CFileSettings(c.path.string()).Write("DspMcu", "Language", "English")
                                              : ReplaceFile(c.path.string(), bytes) == ReplaceStatus::Ok;
                std::unique_lock lock(w.mutex);
                w.returned = true;
                w.changed.notify_all();
                if (c.flushesAside)
                    w.changed.wait_for(lock, std::chrono::milliseconds(kTestDeadlineMs), [&] { return w.flushed; });
                SetReplaceFileSteps(nullptr);
                std::fprintf(stderr, "%s%s", saved ? "" : "not saved; ", seen.c_str());
                return 0;
            },
            c.flushesAside ? TheUser() : std::nullopt);
        EXPECT_EQ(run.said, c.synced);
    }
}

TEST(RegularFile, TheExitWaitsForTheFlushThatASaveLeftRunning)
{
    // A save into a folder the user may write into but not read flushes its file system on a
    // thread of its own. The program's exit waits for that flush, so a save it said was done is
    // on the disk when it is gone; a flush that never ends holds the exit only as long as asked.
    const bool root = ::geteuid() == 0;
    test_child::ReachableFolder top;
    const fs::path drop = top.Path() / "drop";
    fs::create_directories(drop);
    // Others may only write into it and search it; as a user, its owner neither.
    ASSERT_EQ(::chmod(drop.c_str(), root ? 0733 : 0300), 0);
    for (const bool flushEnds : {true, false}) {
        SCOPED_TRACE(flushEnds ? "a flush that ends" : "a flush that never ends");
        const test_child::Ended run = test_child::RunInChild(
            [&] {
                SaveAndFlush w;
                ReplaceFileSteps steps;
                steps.synced = [&](int) {
                    if (std::this_thread::get_id() == w.saving)
                        return;
                    std::unique_lock lock(w.mutex);
                    // The flush ends only once the save has returned, or never.
                    w.changed.wait(lock, [&] { return w.returned && flushEnds; });
                    w.flushed = true;
                };
                SetReplaceFileSteps(&steps);
                const bool saved = ReplaceFile((drop / "car.qxds").string(), "saved") == ReplaceStatus::Ok;
                {
                    const std::lock_guard lock(w.mutex);
                    w.returned = true;
                }
                w.changed.notify_all();
                const bool waited = WaitForFileSystemSyncs(flushEnds ? std::chrono::milliseconds(kTestDeadlineMs)
                                                                     : std::chrono::milliseconds(200));
                const std::lock_guard lock(w.mutex);
                std::fprintf(stderr, "saved %d, all flushed %d, flushed %d\n", saved, waited, w.flushed);
                std::fflush(stderr);
                ::_exit(0);  // the flush that never ends goes with the process
                return 0;
            },
            TheUser());
        EXPECT_EQ(run.said, flushEnds ? "saved 1, all flushed 1, flushed 1\n" : "saved 1, all flushed 0, flushed 0\n");
        EXPECT_EQ(Slurp(drop / "car.qxds"), "saved");
    }
}

class LinksOfOtherUsers : public testing::TestWithParam<bool> {};

TEST_P(LinksOfOtherUsers, AUsersSaveFollowsThemAsTheKernelDoes)
{
    // The user saves through links that another account (not root) made: wherever the kernel lets
    // the user follow them, so does the save, and the settings store says nothing of them. Where
    // the machine protects links (fs.protected_symlinks, Debian's default), the kernel protects the
    // user from such a link in a sticky folder everyone may write to where it is the last part of
    // a path, not where it is a folder on the way; where it does not, it follows it. The case runs
    // under the rule the machine has.
    const bool protectedLinks = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a link that is another user's";
    const std::optional<bool> machine = LinksProtected();
    if (!machine)
        GTEST_SKIP() << "/proc/sys/fs/protected_symlinks cannot be read";
    if (*machine != protectedLinks)
        GTEST_SKIP() << "this machine's fs.protected_symlinks is " << (*machine ? "on" : "off")
                     << ", and a test never changes a setting of the whole machine";
    test_child::ReachableFolder top;
    constexpr uid_t kAdmin = kOtherUser + 1;
    const fs::path home = top.Path() / "user", configs = top.Path() / "configs" / "user";
    const fs::path stickyConfigs = top.Path() / "configs" / "sticky";
    const fs::path adminShare = top.Path() / "admin", sticky = top.Path() / "sticky";
    for (const fs::path &d : {home, configs, stickyConfigs, adminShare, sticky})
        fs::create_directories(d);
    for (const fs::path &d : {home, configs, stickyConfigs})
        GiveToTheUser(d);
    ASSERT_EQ(::chown(adminShare.c_str(), kAdmin, kAdmin), 0);
    ASSERT_EQ(::chmod(adminShare.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    WriteText(home / "own.qxds", "own");
    GiveToTheUser(home / "own.qxds");
    const struct {
        const char *name;
        fs::path link, to;
        fs::path path;  // the save's path, through the link
        bool settings;
        bool last;  // the link is the last part of the path, else a folder on the way
        bool follows;
    } cases[] = {
        {"~/.config, a link the other account made to the user's folder", home / ".config", configs,
         home / ".config" / "ZK-470" / "app.conf", true, false, true},
        {"a link in the user's folder to a folder of the other account's", home / "shared", adminShare,
         home / "shared" / "car.qxds", false, false, true},
        {"~/.config in a sticky folder, a link the other account made to the user's folder", sticky / ".config",
         stickyConfigs, sticky / ".config" / "ZK-470" / "app.conf", true, false, true},
        {"a link in a sticky folder to the user's file", sticky / "drop.qxds", home / "own.qxds", sticky / "drop.qxds",
         false, true, !protectedLinks},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.to, c.link);
        ASSERT_EQ(::lchown(c.link.c_str(), kAdmin, kAdmin), 0);
        const test_child::Ended run = test_child::RunInChild(
            [&] {
                const fs::path asTheKernelMeetsIt = c.last ? c.link : c.link / ".";
                const int probe = ::open(asTheKernelMeetsIt.c_str(), O_PATH | O_CLOEXEC);
                const bool saved = c.settings ? CFileSettings(c.path.string()).Write("DspMcu", "Language", "English")
                                              : ReplaceFile(c.path.string(), "saved") == ReplaceStatus::Ok;
                std::fprintf(stderr, "the kernel follows: %s; saved: %s\n", probe >= 0 ? "yes" : "no",
                             saved ? "yes" : "no");
                return 0;
            },
            TheUser());
        EXPECT_EQ(run.said, c.follows ? "the kernel follows: yes; saved: yes\n" : "the kernel follows: no; saved: no\n");
        EXPECT_TRUE(fs::is_symlink(c.link));
        if (!c.follows) {
            EXPECT_EQ(Slurp(home / "own.qxds"), "own");
        } else if (c.settings) {
            EXPECT_EQ(CFileSettings((c.to / "ZK-470" / "app.conf").string()).ReadString("DspMcu", "Language"),
                      "English");
        } else {
            EXPECT_EQ(Slurp(fs::canonical(c.path)), "saved");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, LinksOfOtherUsers, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "WhereTheMachineProtectsLinks"
                                                           : "WhereTheMachineDoesNotProtectLinks");
                         });
