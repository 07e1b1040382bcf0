#include "platform/RegularFile.h"
#include "platform/ReplaceFileSteps.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path ScratchDir()
{
    const char *out = std::getenv("ZK_TEST_OUTPUT");
    fs::path dir = fs::path(out ? out : fs::temp_directory_path().string()) / "regular-file" /
                   std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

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

// Runs `save` in a child process with `steps` set; returns how the child ended (waitpid's status).
int SaveInChild(const ReplaceFileSteps &steps, const std::function<bool()> &save)
{
    const pid_t child = ::fork();
    if (child == 0) {
        SetReplaceFileSteps(&steps);
        ::_exit(save() ? 0 : 1);
    }
    int status = -1;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return status;
}

// Owner and group of files made in tests run as root: ids no account has.
constexpr uid_t kOtherUser = 4242;
constexpr gid_t kOtherGroup = 4243;

}  // namespace

TEST(RegularFile, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElse)
{
    const fs::path dir = ScratchDir();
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
    const fs::path dir = ScratchDir();
    WriteText(dir / "secret", "x");
    ::chmod((dir / "secret").c_str(), 0);
    std::string text;
    EXPECT_EQ(ReadRegularFile((dir / "secret").string(), 100, text), FileReadStatus::Failed);
}

TEST(RegularFile, AKilledSaveLeavesNothingPastTheNextSave)
{
    // A save killed at each of its steps, with the unnamed temporary file and with the named one
    // of a file system that has no unnamed files: the file stays whole, and whatever temporary
    // file the kill left is gone after the next save into the folder, of any file there.
    const fs::path dir = ScratchDir();
    const bool unnamedFiles = HasUnnamedFiles(dir);
    const fs::path preset = dir / "old.qxds", settings = dir / "app.conf";
    const struct {
        const char *name;
        bool namedTemporary;
        ReplaceStep killedAt;
        bool settingsSave;
        bool leftUntilNextSave;  // with unnamed files
    } cases[] = {
        {"unnamed, killed while writing", false, ReplaceStep::TemporaryOpen, false, false},
        {"unnamed, killed with the name given", false, ReplaceStep::TemporaryNamed, false, true},
        {"named, killed while writing", true, ReplaceStep::TemporaryOpen, false, true},
        {"named, killed before the rename", true, ReplaceStep::TemporaryNamed, false, true},
        {"a settings save, named, killed before the rename", true, ReplaceStep::TemporaryNamed, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before(4409, 'o');
        WriteText(preset, before);
        WriteText(settings, "[Network]\nPort=8899\n");
        ReplaceFileSteps steps;
        steps.namedTemporary = c.namedTemporary;
        steps.at = [&c](ReplaceStep step) {
            if (step == c.killedAt)
                ::raise(SIGKILL);
        };
        const int status = SaveInChild(steps, [&] {
            return c.settingsSave ? CFileSettings(settings.string()).Write("DspMcu", "Language", "English")
                                  : ReplaceFile(preset.string(), std::string(4409, 'n')) == ReplaceStatus::Ok;
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(Slurp(preset), before);
        EXPECT_EQ(Slurp(settings), "[Network]\nPort=8899\n");
        EXPECT_EQ(Temporaries(dir).size(), c.leftUntilNextSave || !unnamedFiles ? 1u : 0u);

        if (c.settingsSave)
            ASSERT_TRUE(CFileSettings(settings.string()).Write("Network", "Port", "1"));
        else
            ASSERT_EQ(ReplaceFile((dir / "other.qxds").string(), "x"), ReplaceStatus::Ok);
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
        EXPECT_EQ(Slurp(preset), before);
    }
}

TEST(RegularFile, ASaveLeavesTheTemporaryFileOfOneStillRunning)
{
    // Another instance's save stands at one of its steps while this one saves into the same
    // folder: its temporary file stays, and that save then ends as it should. A temporary file
    // nobody holds (an earlier version's, which took no lock) goes; names of the user's that only
    // look alike stay.
    const fs::path dir = ScratchDir();
    const std::vector<std::string> alike = {"notes.tmp-0123", "a.tmp-0123456789AB", "b.tmp-0123456789abc",
                                            ".tmp-0123456789ab"};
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
        for (const auto &name : alike)
            WriteText(dir / name, "mine");
        WriteText(dir / "earlier.qxds.tmp-0123456789ab", "left by a killed save of an earlier version");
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
            ::_exit(ReplaceFile((dir / "theirs.qxds").string(), "theirs") == ReplaceStatus::Ok ? 0 : 1);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        std::string theirs;
        for (const auto &name : Temporaries(dir)) {
            if (name.starts_with("theirs.qxds.tmp-"))
                theirs = name;
        }
        ASSERT_FALSE(theirs.empty());

        ASSERT_EQ(ReplaceFile((dir / "mine.qxds").string(), "mine"), ReplaceStatus::Ok);
        EXPECT_TRUE(fs::exists(dir / theirs));
        EXPECT_FALSE(fs::exists(dir / "earlier.qxds.tmp-0123456789ab"));
        for (const auto &name : alike)
            EXPECT_EQ(Slurp(dir / name), "mine") << name;

        ASSERT_EQ(::write(go[1], &byte, 1), 1);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(Slurp(dir / "theirs.qxds"), "theirs");
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
        for (const auto &name : alike)
            fs::remove(dir / name);
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    }
}

TEST(RegularFile, ASaveOverALinkWritesIntoTheFileItNames)
{
    const bool root = ::geteuid() == 0;
    const fs::path dir = ScratchDir();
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
    // A link that a third user put in a folder others may write to leads no user's save into
    // that user's own file.
    if (!root)
        return;
    const fs::path shared = dir / "shared";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    WriteText(user / "own.qxds", "own");
    ASSERT_EQ(::chown((user / "own.qxds").c_str(), kOtherUser, kOtherGroup), 0);
    fs::create_symlink(user / "own.qxds", shared / "drop.qxds");
    ASSERT_EQ(::lchown((shared / "drop.qxds").c_str(), kOtherUser + 2, kOtherUser + 2), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool refused = ::setgid(kOtherGroup) == 0 && ::setuid(kOtherUser) == 0 &&
                             ReplaceFile((shared / "drop.qxds").string(), "planted") == ReplaceStatus::Failed &&
                             errno == EPERM;
        ::_exit(refused ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Slurp(user / "own.qxds"), "own");
}
