/*
 * Exercises the settings stores end to end: the INI text layer (escape, serialize, parse), the
 * default settings path, CFileSettings on real files in scratch folders, CMemorySettings, the
 * network settings loaded into globals, and the installed application store. Most file tests build
 * a file by hand, act through a store instance, then check the bytes on disk, file modes, owners
 * and leftover files, often through a second, fresh instance. Concurrency and failure cases use a
 * forked child, a second thread or a held flock, and capture stderr to check that each problem is
 * reported exactly once. Tests that need root, or that cannot run as root, skip themselves by the
 * effective user id.
 */
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSettingsTestAccess.h"
#include "tests/support/TestDoubles.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads a whole file as it is on disk, so checks can compare exact bytes, including the line ends
// the store wrote.
std::string Slurp(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Binary mode lets line ends and byte-order marks reach the file unchanged, and truncation makes
// each case start from exactly this text.
void WriteText(const fs::path &p, const std::string &text)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

struct stat StatOf(const fs::path &p)
{
    // lstat describes a symbolic link itself, not its target; a failed call is recorded against
    // the test and the zeroed struct is returned.
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

// Owner and group of files made in tests run as root: a user id no account has.
constexpr uid_t kOtherUser = 4242;
constexpr gid_t kOtherGroup = 4243;

// True once a process waits for the flock of `file` (/proc/locks lists the waiters with "->").
bool SomeoneWaitsForTheLockOf(const fs::path &file)
{
    const struct stat st = StatOf(file);
    char id[64];
    // /proc/locks names a file as major:minor:inode, with the device numbers in two-digit hex. The
    // surrounding spaces keep inode 12 from matching inode 123.
    std::snprintf(id, sizeof id, " %02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    // Only lines marked as blocked flock waiters count, so the holder's own line never makes this
    // true.
    for (std::string line; std::getline(locks, line);)
        if (line.find("-> FLOCK") != std::string::npos && line.find(id) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(IniText, ValuesSurviveEscapingAndUnescaping)
{
    // Each value targets one escaping hazard: separators, surrounding spaces, quotes and
    // backslashes, line breaks and tabs, a leading '@', a trailing backslash, multibyte text and a
    // control byte. The control byte is built from split literals with an explicit length of 5, so
    // the A is not read as another hex digit of the escape.
    const std::vector<std::string> values = {
        "",
        "198.51.100.254",
        "C:/presets/all.qxda",
        "a,b;c=d",
        "  padded  ",
        "quote \" and back\\slash",
        "line\nbreak\ttab",
        "@starts with at",
        "@needs, quotes",    // the doubled '@' sits inside the quotes
        "@",
        "@@two",
        "ends in a backslash\\",
        "\\",
        "中文路径/设置",
        std::string("ctl\x01" "A", 5),
    };
    for (const auto &v : values) {
        // Each value takes the full path of a save and a load: escape, serialize in a one-group
        // document, parse, unescape. It must come back byte for byte.
        ini::Document doc{{"Group", {{"Key", ini::EscapeValue(v)}}}};
        auto parsed = ini::Parse(ini::Serialize(doc));
        // Exactly one group and one entry prove that the value did not spill onto a new line or
        // into another key.
        ASSERT_EQ(parsed.size(), 1u) << v;
        ASSERT_EQ(parsed[0].entries.size(), 1u) << v;
        EXPECT_EQ(ini::UnescapeValue(parsed[0].entries[0].value), v);
    }
}

TEST(IniText, ReadsTheFormsOtherWritersUse)
{
    // Mixes the forms the parser must accept: a comment before any group, trailing spaces, CR LF
    // lines, a quoted value, a trailing ; comment, a value continued with a backslash, a \x
    // escape, a repeated key, a percent-escaped group name and a backslash in a key.
    const char *text = "; comment\n"
                       "[General]\n"
                       "top = plain value  \n"
                       "\n"
                       "[Network]\r\n"
                       "Address=\"198.51.100.7\"\r\n"
                       "Port=8899 ; trailing comment\n"
                       "[DspMcu]\n"
                       "Path=/home/u/firm\\\n"
                       "ware\n"
                       "Name=\\x4e2d\n"
                       "Port=1\n"
                       "Port=2\n"
                       "[My%20Group]\n"
                       "a\\b=slash key\n";
    auto doc = ini::Parse(text);
    // Four groups: the leading comment opens none, so [General] is doc[0].
    ASSERT_EQ(doc.size(), 4u);
    EXPECT_EQ(ini::UnescapeValue(doc[0].entries[0].value), "plain value");
    EXPECT_EQ(ini::UnescapeValue(doc[1].entries[0].value), "198.51.100.7");
    EXPECT_EQ(ini::UnescapeValue(doc[1].entries[1].value), "8899");
    // The continuation joins firm and ware with nothing between them.
    EXPECT_EQ(ini::UnescapeValue(doc[2].entries[0].value), "/home/u/firmware");
    EXPECT_EQ(ini::UnescapeValue(doc[2].entries[1].value), "中");
    // entries[2] holds 2, so the repeat replaced the first Port in place instead of adding a
    // fourth entry.
    EXPECT_EQ(ini::UnescapeValue(doc[2].entries[2].value), "2");  // the last repeated key wins
    // %20 in the group name is decoded to a space, and a backslash in a key becomes '/'.
    EXPECT_EQ(doc[3].name, "My Group");
    EXPECT_EQ(doc[3].entries[0].key, "a/b");
}

TEST(SettingsPath, FollowsXdgConfigHomeElseHome)
{
    // The variable is saved and restored, so later tests see the environment they started with.
    const char *oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg/", 1);
    // The trailing slash in the variable is not doubled: the result is /tmp/cfg/ followed directly
    // by the program folder and the file name.
    EXPECT_EQ(DefaultSettingsPath(), "/tmp/cfg/ZK-470/QX-ZK-470-GV1.00_GB2312.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    // Without XDG_CONFIG_HOME the path falls back to $HOME/.config. This check is skipped when
    // HOME is unset or empty.
    if (home && *home) {
        EXPECT_EQ(DefaultSettingsPath(), std::string(home) + "/.config/ZK-470/QX-ZK-470-GV1.00_GB2312.conf");
    }
    // A variable that was unset before the test stays unset.
    if (oldXdg)
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

TEST(FileSettings, WritesReadsAndRemovesInItsGroup)
{
    auto dir = ScratchDir("settings/basic");
    // The sub folder does not exist yet, so the first write must create it.
    const auto path = (dir / "sub" / "app.conf").string();
    CFileSettings settings(path);

    // With no file yet, Read gives an empty optional rather than an error.
    EXPECT_FALSE(settings.Read("Network", "Address"));  // no file yet
    ASSERT_TRUE(settings.Write("Network", "Address", "127.0.0.1"));
    ASSERT_TRUE(settings.WriteInt("Network", "Port", 4321));
    // A value with a comma and a space must come back unchanged through the file.
    ASSERT_TRUE(settings.Write("PC_File", "AllFile_Path", "/data/a, b"));
    EXPECT_EQ(settings.ReadString("Network", "Address"), "127.0.0.1");
    EXPECT_EQ(settings.ReadInt("Network", "Port", 0), 4321);
    EXPECT_EQ(settings.ReadString("PC_File", "AllFile_Path"), "/data/a, b");
    // A key is looked up only in its own group: Address exists only under Network.
    EXPECT_FALSE(settings.Read("PC_File", "Address"));

    const std::string text = Slurp(path);
    // The keys of a group are written in the order they were first set, as plain key=value lines
    // under the group header.
    EXPECT_NE(text.find("[Network]\nAddress=127.0.0.1\nPort=4321\n"), std::string::npos) << text;

    ASSERT_TRUE(settings.Remove("Network", "Port"));
    EXPECT_FALSE(settings.Read("Network", "Port"));
    EXPECT_EQ(settings.ReadString("Network", "Address"), "127.0.0.1");
    // Removing a key of a group that was never written still reports success.
    EXPECT_TRUE(settings.Remove("Nothing", "Here"));

    // No temporary file is left next to the settings.
    for (const auto &entry : fs::directory_iterator(dir / "sub"))
        EXPECT_TRUE(entry.path().filename() == "app.conf" || entry.path().filename() == "app.conf.flock")
            << entry.path();
}

TEST(FileSettings, ARewriteKeepsAHandEditedValueEndingInABackslash)
{
    // A hand edit leaves a value ending in a lone backslash on the file's last line. Writing
    // another value puts a line after it; neither value may take the other in.
    const struct {
        const char *name;
        const char *group;
        const char *key;
    } writes[] = {
        {"a new key of the same group", "PC_File", "Map_Path"},
        {"a key of a new group", "DspMcu", "Language"},
        {"a key of the group before", "Network", "Port"},
    };
    auto dir = ScratchDir("settings/backslash");
    for (const auto &w : writes) {
        SCOPED_TRACE(w.name);
        const auto path = (dir / "app.conf").string();
        {
            // Every case starts from the same text, whose last line ends in the backslash, so each
            // write meets that hazard anew.
            std::ofstream out(path, std::ios::trunc);
            out << "[Network]\nAddress=127.0.0.1\n\n[PC_File]\nAllFile_Path=/home/u/presets\\\n";
        }
        // A fresh instance per case, so nothing kept from the previous case is reused.
        CFileSettings settings(path);
        // The backslash is read as part of the value, not as a continuation, because no line
        // follows it.
        ASSERT_EQ(settings.ReadString("PC_File", "AllFile_Path"), "/home/u/presets\\");
        // The three cases put the new line right after that value (same group), after a new group
        // header, or into the earlier group while the backslash line stays last.
        ASSERT_TRUE(settings.Write(w.group, w.key, "/m"));
        EXPECT_EQ(settings.ReadString(w.group, w.key), "/m");
        EXPECT_EQ(settings.ReadString("PC_File", "AllFile_Path"), "/home/u/presets\\");
        EXPECT_EQ(settings.ReadString("Network", "Address"), "127.0.0.1");
        // Removing the key writes the file again, so the backslash value is checked once more.
        ASSERT_TRUE(settings.Remove(w.group, w.key));
        EXPECT_EQ(settings.ReadString("PC_File", "AllFile_Path"), "/home/u/presets\\") << "and after a removal";
    }
}

TEST(FileSettings, ReadIntRefusesWhatIsNotAWholeNumber)
{
    CMemorySettings settings;
    // Empty text, trailing junk, no digits, a number beyond int range and a fraction all give the
    // default, -7.
    for (const char *bad : {"", "12x", "x", "99999999999", "1.5"}) {
        settings.Write("G", "K", bad);
        EXPECT_EQ(settings.ReadInt("G", "K", -7), -7) << bad;
    }
    // Spaces around the digits are accepted.
    settings.Write("G", "K", " 42 ");
    EXPECT_EQ(settings.ReadInt("G", "K", -7), 42);
}

TEST(FileSettings, TwoInstancesWritingAtOnceKeepEachOthersValues)
{
    auto dir = ScratchDir("settings/concurrent");
    const auto path = (dir / "shared.conf").string();
    // Forty keys per writer and three writers: all 120 keys must survive.
    constexpr int kWrites = 40;

    // A second process writes its own keys while this one writes others.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child uses its own instance and reports through its exit status. _exit skips atexit
    // handlers and stdio flushing, so the child does not run the test program's teardown.
    if (child == 0) {
        CFileSettings other(path);
        bool ok = true;
        for (int i = 0; i < kWrites; ++i)
            ok = other.WriteInt("Child", "k" + std::to_string(i), i) && ok;
        ::_exit(ok ? 0 : 1);
    }
    CFileSettings mine(path);
    // A second instance in another thread of this process writes at the same time, so writers must
    // not lose each other's keys within one process or across processes.
    std::thread second([&] {
        CFileSettings again(path);
        for (int i = 0; i < kWrites; ++i)
            again.WriteInt("Thread", "k" + std::to_string(i), i);
    });
    for (int i = 0; i < kWrites; ++i)
        EXPECT_TRUE(mine.WriteInt("Parent", "k" + std::to_string(i), i));
    second.join();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child exits with 1 if any of its writes failed.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Every key of every writer is checked, so a write that saved over a stale copy of the file
    // would show up as a missing key.
    for (const char *group : {"Child", "Parent", "Thread"})
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(mine.ReadInt(group, "k" + std::to_string(i), -1), i) << group << i;
}

TEST(FileSettings, AnUnreadableFileIsNotReplacedAndSaidOnceOnStderr)
{
    auto dir = ScratchDir("settings/unreadable");
    // Reads, a write and reads again: the file is neither read nor replaced, and why is said once
    // on stderr, naming it.
    const auto refused = [](const fs::path &path, const std::string &reason) {
        SCOPED_TRACE(path.string());
        CFileSettings settings(path.string());
        testing::internal::CaptureStderr();
        EXPECT_EQ(settings.Read("Keep", "Value"), std::nullopt);
        EXPECT_FALSE(settings.Write("Network", "Port", "1"));
        EXPECT_FALSE(settings.Write("Network", "Address", "127.0.0.1"));
        EXPECT_TRUE(settings.Keys("Keep").empty());
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string line = "the settings file " + path.string() + " is not used: " + reason;
        const auto first = said.find(line);
        EXPECT_NE(first, std::string::npos) << said;
        // A second match after the first would mean that a later call repeated the reason.
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said once: " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    };

    // Something that cannot be read as a file stands where the settings should be.
    fs::create_directories(dir / "busy.conf" / "inside");
    refused(dir / "busy.conf", "it is not a regular file");
    EXPECT_TRUE(fs::is_directory(dir / "busy.conf" / "inside"));

    // A FIFO is neither waited on nor replaced; nor is a file far larger than any settings file.
    ASSERT_EQ(::mkfifo((dir / "fifo.conf").c_str(), 0600), 0);
    refused(dir / "fifo.conf", "it is not a regular file");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.conf"));
    {
        std::ofstream out(dir / "huge.conf");
        // 2u << 20 is 2,097,152 semicolons after a valid group, which is over the 1 MiB limit. The
        // size is compared afterwards to show that the file was not rewritten.
        out << "[Keep]\nValue=precious\n" << std::string(2u << 20, ';') << "\n";
    }
    const auto hugeSize = fs::file_size(dir / "huge.conf");
    refused(dir / "huge.conf", "it is larger than the 1 MiB a settings file may have");
    EXPECT_EQ(fs::file_size(dir / "huge.conf"), hugeSize);

    // Root bypasses permission checks, so the unreadable-file case cannot be set up as root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const auto path = dir / "locked.conf";
    {
        std::ofstream out(path);
        out << "[Keep]\nValue=precious\n";
    }
    ::chmod(path.c_str(), 0);
    // Mode 0 makes the open fail with EACCES, whose message is the expected reason.
    refused(path, std::strerror(EACCES));
    ::chmod(path.c_str(), 0600);
    // With read access restored, a new instance reads the original value, so the refused writes
    // left the file untouched.
    CFileSettings settings(path.string());
    EXPECT_EQ(settings.ReadString("Keep", "Value"), "precious");
}

TEST(NetworkSettings, AreReadAtStartWithTheirDefaults)
{
    struct Case {
        const char *address;  // nullptr: absent
        const char *port;
        std::string wantAddress;
        int wantPort;
    };
    // A blank address, port 0, port 70000 and a non-number all fall back to the defaults. A valid
    // address is kept even when its port is refused.
    const Case cases[] = {
        {nullptr, nullptr, g_strDefaultWifiIp, 8899},
        {"127.0.0.1", "40123", "127.0.0.1", 40123},
        {"  ", "0", g_strDefaultWifiIp, 8899},
        {"198.51.100.9", "70000", "198.51.100.9", 8899},
        {"198.51.100.9", "port", "198.51.100.9", 8899},
    };
    for (const auto &c : cases) {
        // A new memory store per case, so no value leaks from the previous case into the globals.
        CMemorySettings settings;
        if (c.address)
            settings.Write("Network", "Address", c.address);
        if (c.port)
            settings.Write("Network", "Port", c.port);
        LoadNetworkSettings(settings);
        EXPECT_EQ(g_strWifiIp.Get(), c.wantAddress);
        EXPECT_EQ(g_nWifiPort.load(), c.wantPort);
    }
    // The globals are reset, so later tests start from the defaults.
    g_strWifiIp.Set(g_strDefaultWifiIp);
    g_nWifiPort.store(kDefaultWifiPort);
}

TEST(AppSettings, UsesTheInstalledStore)
{
    CMemorySettings memory;
    {
        // While the scope lives, AppSettings() is the memory store; the value written through it
        // stays in that store after the scope ends.
        ScopedAppSettings scope(memory);
        EXPECT_TRUE(AppSettings().Write("Lang", "Language", "English"));
    }
    EXPECT_EQ(memory.ReadString("Lang", "Language"), "English");
    // Once the scope has ended, AppSettings() no longer refers to the memory store.
    EXPECT_NE(&AppSettings(), &memory);
}

TEST(SettingsStores, ListAndDropWholeGroups)
{
    auto dir = ScratchDir("settings/groups");
    CFileSettings file((dir / "groups.conf").string());
    CMemorySettings memory;
    // Both stores go through the same ISettings calls, so the file store and the memory store must
    // agree.
    for (ISettings *settings : std::initializer_list<ISettings *>{&file, &memory}) {
        EXPECT_TRUE(settings->Keys("USB").empty());
        // Removing a group that does not exist counts as success.
        EXPECT_TRUE(settings->RemoveGroup("USB"));
        settings->Write("USB", "/dev/hidraw3", "1");
        settings->Write("USB", "/dev/hidraw7", "0");
        settings->Write("Network", "Port", "8899");
        // Keys lists exactly this group's two keys; Port of the other group is not included.
        EXPECT_EQ(settings->Keys("USB"), (std::vector<std::string>{"/dev/hidraw3", "/dev/hidraw7"}));
        EXPECT_TRUE(settings->RemoveGroup("USB"));
        EXPECT_TRUE(settings->Keys("USB").empty());
        EXPECT_FALSE(settings->Read("USB", "/dev/hidraw3"));
        // Dropping USB leaves the Network group intact.
        EXPECT_EQ(settings->ReadInt("Network", "Port", 0), 8899);
    }
}

TEST(FileSettings, HandEditedLineEndsAndAByteOrderMarkReadAsTheLfFile)
{
    // The lines of a settings file as a hand edit leaves them: a comment, a value continued on
    // the next line, a blank line.
    const std::vector<std::string> lines = {
        "[Network]", "Address=127.0.0.1", "Port=40123", "; kept by hand", "",
        "[DspMcu]",  "Path=/home/u/firm\\", "ware",    "Language=English",
    };
    // The cases cover LF, a leading byte-order mark, CR LF, bare CR and a mix. Each must read
    // exactly as the plain LF file does.
    const struct {
        const char *name;
        const char *bom;
        std::vector<const char *> ends;  // used in turn, line after line
    } cases[] = {
        {"LF", "", {"\n"}},
        {"a byte-order mark", "\xEF\xBB\xBF", {"\n"}},
        {"CR LF", "", {"\r\n"}},
        {"CR only", "", {"\r"}},
        {"mixed, with a byte-order mark", "\xEF\xBB\xBF", {"\r", "\r\n", "\n", "\r\n"}},
    };
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Network/Address", "127.0.0.1"},
        {"Network/Port", "40123"},
        {"DspMcu/Path", "/home/u/firmware"},
        {"DspMcu/Language", "English"},
    };
    // Checks the four values, and that Network lists only its two keys, so the comment and the
    // blank line became no keys. Language is compared with the given value because the rewrite
    // changes it.
    const auto check = [&](const CFileSettings &settings, const std::string &language) {
        for (const auto &[name, value] : expected) {
            const auto slash = name.find('/');
            EXPECT_EQ(settings.ReadString(name.substr(0, slash), name.substr(slash + 1), "(absent)"),
                      name == "DspMcu/Language" ? language : value)
                << name;
        }
        EXPECT_EQ(settings.Keys("Network"), (std::vector<std::string>{"Address", "Port"}));
    };
    auto dir = ScratchDir("settings/line-ends");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.bom;
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + c.ends[i % c.ends.size()];
        const auto path = dir / "app.conf";
        // The file is rewritten at the same path for each case, so no earlier case's line ends
        // remain.
        WriteText(path, text);
        CFileSettings settings(path.string());
        check(settings, "English");

        // Rewriting one value keeps every other one; the program writes LF lines without a mark.
        ASSERT_TRUE(settings.Write("DspMcu", "Language", "Chinese"));
        // A fresh instance reads the rewritten file from disk, not from the writer's kept copy.
        check(CFileSettings(path.string()), "Chinese");
        const std::string written = Slurp(path);
        // No CR and no first byte of the mark anywhere: the rewrite turns the whole file into LF
        // lines, not only the changed line.
        EXPECT_EQ(written.find_first_of("\r\xEF"), std::string::npos) << written;
    }
}

TEST(FileSettings, ALinkedFileIsWrittenThroughIntoItsTarget)
{
    auto dir = ScratchDir("settings/links");
    fs::create_directories(dir / "dotfiles" / "zk");
    fs::create_directories(dir / "config" / "ZK-470");
    fs::create_directories(dir / "elsewhere");
    // The settings path lies in the program's folder, while the real file lives in another folder
    // reached through links.
    const fs::path settingsPath = dir / "config" / "ZK-470" / "app.conf";
    const fs::path target = dir / "dotfiles" / "zk" / "app.conf";
    const struct {
        const char *name;
        std::vector<std::pair<fs::path, fs::path>> links;  // link -> what it names, as stored
        bool targetExists;
    } cases[] = {
        {"one relative link", {{settingsPath, "../../dotfiles/zk/app.conf"}}, true},
        {"a chain of two", {{settingsPath, dir / "elsewhere" / "hop.conf"}, {dir / "elsewhere" / "hop.conf", target}},
         true},
        {"a link to a file not made yet", {{settingsPath, target}}, false},
    };
    // Each case rebuilds its links and the target, so no case sees the previous case's files.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[link, to] : c.links) {
            fs::remove(link);
            fs::create_symlink(to, link);
        }
        // The target is removed even when it will be rewritten, so the last case really starts
        // without it.
        fs::remove(target);
        if (c.targetExists)
            WriteText(target, "[Network]\nAddress=127.0.0.1\n");

        CFileSettings settings(settingsPath.string());
        // The write must land in the final target and keep every link in place.
        ASSERT_TRUE(settings.Write("DspMcu", "Language", "English"));
        for (const auto &[link, to] : c.links)
            EXPECT_TRUE(fs::is_symlink(link)) << link;
        // An instance opened on the target directly confirms where the value landed, and that the
        // earlier Network value survived when there was one.
        const CFileSettings direct(target.string());
        EXPECT_EQ(direct.ReadString("DspMcu", "Language"), "English");
        EXPECT_EQ(direct.ReadString("Network", "Address", "(absent)"), c.targetExists ? "127.0.0.1" : "(absent)");
        for (const auto &folder : {dir / "config" / "ZK-470", dir / "elsewhere"})
            for (const auto &entry : fs::directory_iterator(folder))
                EXPECT_TRUE(fs::is_symlink(entry.path())) << "nothing but the links beside them: " << entry.path();
        // Only the target and its .flock lock may sit in the target's folder, so the temporary
        // file was renamed over the target, not left behind.
        for (const auto &entry : fs::directory_iterator(target.parent_path()))
            EXPECT_TRUE(entry.path() == target || entry.path().string() == target.string() + ".flock")
                << "the temporary file was renamed: " << entry.path();
    }

    // A loop of links names no file: nothing is written and the links stay.
    const fs::path a = dir / "elsewhere" / "a.conf", b = dir / "elsewhere" / "b.conf";
    // a.conf and b.conf name each other, so resolving either one never ends in a file.
    fs::create_symlink(b, a);
    fs::create_symlink(a, b);
    CFileSettings loop(a.string());
    // Write fails and Read finds nothing, and neither link is replaced by a regular file.
    EXPECT_FALSE(loop.Write("DspMcu", "Language", "English"));
    EXPECT_FALSE(loop.Read("DspMcu", "Language"));
    EXPECT_TRUE(fs::is_symlink(a));
    EXPECT_TRUE(fs::is_symlink(b));
}

TEST(FileSettings, ALargeFileIsParsedOncePerChange)
{
    // 110,000 keys, under the read limit: reading them key by key through the whole file at
    // every read took minutes.
    constexpr int kKeys = 110000;
    // Keys are the index in hex and values are i % 10. The last index, 109,999, is key 1adaf with
    // value 9.
    std::string text = "[Bulk]\n";
    char line[32];
    for (int i = 0; i < kKeys; ++i)
        text.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%x=%d\n", i, i % 10)));
    text += "[Network]\nAddress=127.0.0.1\n";
    auto dir = ScratchDir("settings/large");
    const auto path = dir / "app.conf";
    WriteText(path, text);

    CFileSettings settings(path.string());
    EXPECT_EQ(settings.ReadString("Network", "Address"), "127.0.0.1");
    EXPECT_EQ(settings.ReadString("Bulk", "1adaf"), "9");  // the last key, 109,999
    EXPECT_EQ(settings.Keys("Bulk").size(), std::size_t(kKeys));
    // Parses() counts full parses: three reads of one unchanged file share one parse.
    EXPECT_EQ(settings.Parses(), 1u) << "an unchanged file is not parsed again";

    // Our own write is kept as the file's new version.
    ASSERT_TRUE(settings.Write("Network", "Port", "40123"));
    EXPECT_EQ(settings.ReadString("Network", "Port"), "40123");
    EXPECT_EQ(settings.ReadString("Bulk", "0"), "0");
    EXPECT_EQ(settings.Parses(), 1u);

    // A change on disk of the same size, in place, is seen at the next read.
    const auto before = fs::last_write_time(path);
    std::string changed = Slurp(path);
    // "\n0=0\n" finds the first Bulk line. at is its leading newline, so at + 3 is the value byte.
    const auto at = changed.find("\n0=0\n");
    ASSERT_NE(at, std::string::npos);
    // changed mirrors the edit, so the size comparison shows that the file kept its length.
    changed[at + 3] = '7';
    {
        // The byte is written in place, so the file keeps its inode and its size and only the
        // content differs.
        std::fstream inPlace(path, std::ios::in | std::ios::out | std::ios::binary);
        inPlace.seekp(static_cast<std::streamoff>(at + 3));
        inPlace.put('7');
    }
    // The time is moved one second ahead, so a coarse file-time grain cannot leave the stamp
    // unchanged. The size is the same, so a check by size alone would miss the edit.
    fs::last_write_time(path, before + std::chrono::seconds(1));
    EXPECT_EQ(fs::file_size(path), changed.size());
    EXPECT_EQ(settings.ReadString("Bulk", "0"), "7");
    // The change caused exactly one more parse, and the later read of Port reuses it.
    EXPECT_EQ(settings.Parses(), 2u);
    EXPECT_EQ(settings.ReadString("Network", "Port"), "40123");
    EXPECT_EQ(settings.Parses(), 2u);
}

TEST(FileSettings, AWriteRereadsTheFileWhateverItsStampSays)
{
    // On a file system whose times have a coarse grain another writer's change can leave the stamp
    // as this store kept it; the kept stamp is made to match the changed file here.
    auto dir = ScratchDir("settings/stamp");
    const auto path = dir / "app.conf";
    const struct {
        const char *name;
        std::function<void()> otherWriter;
        std::string otherValue;
    } cases[] = {
        {"another instance writes another key",
         [&] { ASSERT_TRUE(CFileSettings(path.string()).Write("Other", "Key", "22")); }, "22"},
        {"a hand edit in place, of the same size",
         [&] {
             std::string text = Slurp(path);
             const auto at = text.find("Key=22");
             ASSERT_NE(at, std::string::npos) << text;
             std::fstream inPlace(path, std::ios::in | std::ios::out | std::ios::binary);
             // at + 4 skips "Key=" and lands on the value's two bytes.
             inPlace.seekp(static_cast<std::streamoff>(at + 4));
             inPlace.write("57", 2);
         },
         "57"},
    };
    CFileSettings mine(path.string());
    // n gives each case its own key name, so one case's key cannot satisfy the next case's checks.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string own = "k" + std::to_string(n++);
        ASSERT_TRUE(mine.Write("Mine", own, "1"));
        c.otherWriter();
        // Makes the store's kept stamp equal the file's current stamp, so the stamp cannot show
        // the change; only a reread at write time keeps the other writer's value.
        ASSERT_TRUE(FileSettingsTestAccess::TakeFileStampForKeptVersion(mine));

        // This second own write must carry forward both the other writer's value and the earlier
        // own key.
        ASSERT_TRUE(mine.Write("Mine", own + "-after", "2"));
        const CFileSettings fresh(path.string());
        EXPECT_EQ(fresh.ReadString("Other", "Key"), c.otherValue) << Slurp(path);
        EXPECT_EQ(fresh.ReadString("Mine", own), "1");
        EXPECT_EQ(fresh.ReadString("Mine", own + "-after"), "2");
        // The store's own reads now show the other writer's value as well.
        EXPECT_EQ(mine.ReadString("Other", "Key"), c.otherValue);
    }
}

TEST(FileSettings, ARewriteKeepsOwnerGroupAndModeAndLeavesAReadOnlyFileAlone)
{
    auto dir = ScratchDir("settings/modes");
    // As root, each file is handed to another user before the write, so keeping owner and group is
    // a real check.
    const bool root = ::geteuid() == 0;
    const struct {
        mode_t mode;
        bool replaced;
    } cases[] = {
        {0644, true}, {0640, true}, {0600, true}, {0664, true},
        // Read-only for its owner: not replaced, even by root, who could write it.
        {0444, false}, {0400, false}, {0040, false},
    };
    for (const auto &c : cases) {
        std::ostringstream name;
        name << std::oct << c.mode << ".conf";
        SCOPED_TRACE(name.str());
        const fs::path path = dir / name.str();
        const std::string before = "[Keep]\nValue=precious\n";
        WriteText(path, before);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        // As root the file belongs to another user, who must keep it.
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
        }
        const struct stat was = StatOf(path);

        CFileSettings settings(path.string());
        // Write returns whether the file was replaced, and false when it is refused.
        EXPECT_EQ(settings.Write("Network", "Port", "1"), c.replaced);
        const struct stat now = StatOf(path);
        EXPECT_EQ(now.st_mode & 07777, c.mode);
        EXPECT_EQ(now.st_uid, was.st_uid);
        EXPECT_EQ(now.st_gid, was.st_gid);
        // A replacement is a new file renamed over the old one, so the inode changes exactly when
        // the file was replaced, while mode, owner and group must stay.
        EXPECT_EQ(now.st_ino != was.st_ino, c.replaced);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);  // so that the checks read it as any user
        // A replaced file gains a blank line and the new group after the kept text.
        EXPECT_EQ(Slurp(path), c.replaced ? before + "\n[Network]\nPort=1\n" : before);
        // The store still reads the kept value in either outcome.
        EXPECT_EQ(settings.ReadString("Keep", "Value"), "precious");
    }
    // No temporary file may remain: only the .conf files and their .flock locks.
    for (const auto &entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path().extension() == ".conf" || entry.path().extension() == ".flock") << entry.path();
    // The skip comes after the checks, so a run as another user still checks modes, inodes and
    // content.
    if (!root)
        GTEST_SKIP() << "the files belong to this user: only root can make them another's";
}

TEST(FileSettings, AsRootTheFilesMadeInAUsersFolderAreThatUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root makes files in another user's folder";
    // The user's configuration folder, where the program's folder is not made yet.
    auto dir = ScratchDir("settings/root-in-user");
    const fs::path home = dir / "config";
    fs::create_directories(home);
    // The user's configuration folder belongs to the other user, with mode 0700.
    ASSERT_EQ(::chown(home.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
    const fs::path path = home / "ZK-470" / "app.conf";

    CFileSettings settings(path.string());
    ASSERT_TRUE(settings.Write("Network", "Address", "127.0.0.1"));
    // All three things root created take the owner and group of the user's folder.
    for (const fs::path &made : {home / "ZK-470", path, fs::path(path.string() + ".flock")}) {
        const struct stat st = StatOf(made);
        EXPECT_EQ(st.st_uid, kOtherUser) << made;
        EXPECT_EQ(st.st_gid, kOtherGroup) << made;
    }
    // Root's own folder keeps root's files.
    const fs::path own = dir / "root" / "app.conf";
    // In a folder root created for itself, the file and the lock stay root's, uid 0.
    ASSERT_TRUE(CFileSettings(own.string()).Write("Network", "Port", "1"));
    for (const fs::path &made : {own, fs::path(own.string() + ".flock")})
        EXPECT_EQ(StatOf(made).st_uid, 0u) << made;
}

TEST(FileSettings, AsRootALinkOfAUserIsFollowedOnlyToWhatThatUserOwns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the rule is root's";
    auto dir = ScratchDir("settings/root-links");
    const fs::path user = dir / "user", rootOnly = dir / "root";
    fs::create_directories(user);
    fs::create_directories(rootOnly);
    ASSERT_EQ(::chown(user.c_str(), kOtherUser, kOtherGroup), 0);
    // Text of a file of root's that must stay unchanged through every case.
    const std::string rootText = "root:x:0:0:root:/root:/bin/bash\n";
    WriteText(rootOnly / "passwd", rootText);
    WriteText(user / "theirs.conf", "[Keep]\nValue=1\n");
    ASSERT_EQ(::chown((user / "theirs.conf").c_str(), kOtherUser, kOtherGroup), 0);
    WriteText(rootOnly / "roots.conf", "[Keep]\nValue=1\n");

    // Each case points the user's app.conf link at a different target, with the link owned by the
    // user or by root. Only a file the link's owner owns, or a new file in that owner's folder,
    // may be written.
    const struct {
        const char *name;
        fs::path to;
        uid_t linkOwner;
        bool written;
    } cases[] = {
        {"a user's link to a file of root's", rootOnly / "passwd", kOtherUser, false},
        {"a user's link to a file not made yet in root's folder", rootOnly / "new.conf", kOtherUser, false},
        {"a user's link to a user's link to root's file", user / "hop.conf", kOtherUser, false},
        {"a user's link to the user's file", user / "theirs.conf", kOtherUser, true},
        {"a user's link to a file not made yet in the user's folder", user / "new.conf", kOtherUser, true},
        {"root's own link to a file of root's", rootOnly / "roots.conf", 0, true},
    };
    // hop.conf is a user's link to root's file, so a chain through it must be refused at its
    // second step.
    fs::create_symlink(rootOnly / "passwd", user / "hop.conf");
    ASSERT_EQ(::lchown((user / "hop.conf").c_str(), kOtherUser, kOtherGroup), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = user / "app.conf";
        fs::remove(link);
        fs::create_symlink(c.to, link);
        // The link's owner is the fact the rule is decided on, so it is set per case.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        CFileSettings settings(link.string());
        EXPECT_EQ(settings.Write("DspMcu", "Language", "English"), c.written);
        EXPECT_TRUE(fs::is_symlink(link));
        // After every case, root's file is unchanged and no new file has appeared in root's
        // folder.
        EXPECT_EQ(Slurp(rootOnly / "passwd"), rootText);
        EXPECT_FALSE(fs::exists(rootOnly / "new.conf"));
        if (c.written) {
            // The written value is read through the canonical path, the file the link ends in.
            EXPECT_EQ(CFileSettings(fs::canonical(link).string()).ReadString("DspMcu", "Language"), "English");
        }
    }
    // The file written and the file created in the user's folder both belong to the user
    // afterwards.
    EXPECT_EQ(StatOf(user / "theirs.conf").st_uid, kOtherUser);
    EXPECT_EQ(StatOf(user / "new.conf").st_uid, kOtherUser);
}

TEST(FileSettings, ALockFileLeftWithoutWritePermissionStillLocks)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens a file without write permission for writing";
    // An older run as root left the lock file as root's 0600 file in the user's folder; the user's
    // own files of these modes stand in for it here. One the user may read is opened for reading
    // (flock needs no more); one the user may not open at all leaves the folder's lock, which
    // every instance takes first.
    auto dir = ScratchDir("settings/readonly-lock");
    // 0400 lets the user open the lock file only for reading, which is enough for flock; 0000
    // refuses any open.
    for (const mode_t mode : {0400, 0000}) {
        SCOPED_TRACE(mode);
        const fs::path path = dir / ("app" + std::to_string(mode) + ".conf");
        WriteText(path, "[Network]\nAddress=127.0.0.1\n");
        // An empty lock file with the restricted mode already exists beside the settings.
        WriteText(path.string() + ".flock", "");
        ASSERT_EQ(::chmod((path.string() + ".flock").c_str(), mode), 0);

        CFileSettings settings(path.string());
        testing::internal::CaptureStderr();
        ASSERT_TRUE(settings.Write("Network", "Port", "8899"));
        // Neither case reports anything on stderr, and the save is complete, with the exact
        // expected text.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Slurp(path), "[Network]\nAddress=127.0.0.1\nPort=8899\n");
    }
}

TEST(FileSettings, AFailedSaveIsSaidOnceOnStderr)
{
    // Each save that cannot replace the file leaves it as it was and says why once, naming the
    // file, however often it is tried; a save that can still be made safely says nothing.
    auto dir = ScratchDir("settings/not-saved");
    const std::string before = "[Network]\nAddress=127.0.0.1\n";
    const struct {
        const char *name;
        std::function<fs::path()> prepare;  // gives the settings path
        long fileSizeLimit;                 // 0: none
        std::string reason;                 // empty: saved
    } cases[] = {
        {"a file its owner made read-only",
         [&] {
             // As root, the file is also handed to another user, so root's own write permission
             // does not count.
             const fs::path p = dir / "readonly.conf";
             WriteText(p, before);
             ::chmod(p.c_str(), 0444);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(p.c_str(), kOtherUser, kOtherGroup), 0);
             }
             return p;
         },
         0, "its owner has made it read-only (0444)"},
        // No room for the new file: the file size limit fails the write as a full disk does.
        {"no room left for the new file",
         [&] {
             // With a limit of 16 bytes, the 28-byte text already in the file cannot fit into the
             // new file, so the write fails with EFBIG.
             const fs::path p = dir / "full.conf";
             WriteText(p, before);
             return p;
         },
         16, std::strerror(EFBIG)},
        {"a folder that cannot be made",
         [&] {
             // plain is a regular file, so the folders below it cannot be created and the attempt
             // fails with ENOTDIR.
             WriteText(dir / "plain", "");
             return dir / "plain" / "ZK-470" / "app.conf";
         },
         0, std::strerror(ENOTDIR)},
        {"a lock file that cannot be opened",
         [&] {
             const fs::path p = dir / "lock.conf";
             WriteText(p, before);
             // A folder where the lock file should be cannot be opened as a file. The save still
             // goes ahead and says nothing.
             fs::create_directories(dir / "lock.conf.flock");
             return p;
         },
         0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.prepare();
        // Each case runs in a child process, so the file size limit and the ignored SIGXFSZ stay
        // out of the test process; the child's output is checked through said.
        const test_child::Ended child = test_child::RunInChild(
            [&] {
                if (c.fileSizeLimit != 0) {
                    ::signal(SIGXFSZ, SIG_IGN);
                    struct rlimit limit {};
                    ::getrlimit(RLIMIT_FSIZE, &limit);
                    limit.rlim_cur = static_cast<rlim_t>(c.fileSizeLimit);
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                CFileSettings settings(path.string());
                const bool first = settings.Write("DspMcu", "Language", "English");
                const bool second = settings.Write("Network", "Port", "8899");
                // Exit code 0 when both writes succeed, 2 when only one does, 1 when neither does.
                return first && second ? 0 : first || second ? 2 : 1;
            });
        const int saved = child.Code();
        const std::string &said = child.said;
        if (c.reason.empty()) {
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(said, "");
            // Port joins the existing Network group, and DspMcu is added after a blank line.
            EXPECT_EQ(Slurp(path), before + "Port=8899\n\n[DspMcu]\nLanguage=English\n");
            continue;
        }
        EXPECT_EQ(saved, 1) << "neither save was made";
        // One line in all for two failed writes, naming the file and the reason after the
        // program's prefix.
        EXPECT_EQ(said, "zk470: the settings file " + path.string() + " is not saved: " + c.reason + "\n");
        // The path may not exist, as in the folder case; when it does, it must hold the text from
        // before.
        if (fs::exists(path)) {
            ::chmod(path.c_str(), 0600);  // so that the check can read it as any user
            EXPECT_EQ(Slurp(path), before);
        }
        // No .tmp- file may remain from either attempt.
        for (const auto &entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

TEST(FileSettings, AsRootAFolderSwappedForALinkWhileTheLockIsHeldIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the rule is root's";
    // The user holds the lock file's flock, so the root run waits for it with the folder opened;
    // meanwhile the user puts a link to a folder of root's in the folder's place and lets go. The
    // root run writes into the folder it opened, never into root's.
    auto dir = ScratchDir("settings/root-swap");
    const fs::path home = dir / "home", folder = home / "ZK-470", rootFolder = dir / "root";
    fs::create_directories(folder);
    fs::create_directories(rootFolder);
    const fs::path path = folder / "app.conf", lockFile = folder / "app.conf.flock";
    const std::string rootText = "[Network]\nPort=8899\n";
    WriteText(path, "[Network]\nPort=1\n");
    WriteText(lockFile, "");
    WriteText(rootFolder / "app.conf", rootText);
    // The user owns the home folder, the program's folder, the file and the lock file.
    for (const fs::path &p : {home, folder, path, lockFile})
        ASSERT_EQ(::chown(p.c_str(), kOtherUser, kOtherGroup), 0);

    // The test takes the lock itself, as the user would, so the root run blocks on it with the
    // folder already opened.
    const int held = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    bool written = false;
    std::atomic<bool> ended{false};
    // written is read only after join; ended is atomic because the polling loop reads it while the
    // thread runs.
    std::thread rootRun([&] {
        written = CFileSettings(path.string()).Write("DspMcu", "Language", "English");
        ended = true;
    });
    // Polls until the root run is listed as waiting on the lock, or until it has ended without
    // waiting.
    while (!ended && !SomeoneWaitsForTheLockOf(lockFile))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(ended) << "the root run did not wait for the lock";
    // Before the lock is released, the folder is moved away and a user-owned link to root's folder
    // takes its name.
    fs::rename(folder, home / "ZK-470.moved");
    fs::create_symlink(rootFolder, folder);
    ASSERT_EQ(::lchown(folder.c_str(), kOtherUser, kOtherGroup), 0);
    ::flock(held, LOCK_UN);
    ::close(held);
    rootRun.join();

    EXPECT_TRUE(written);
    // Root's folder keeps its one file unchanged, and the value is found in the moved folder,
    // still owned by the user.
    EXPECT_EQ(Slurp(rootFolder / "app.conf"), rootText);
    EXPECT_EQ(std::distance(fs::directory_iterator(rootFolder), fs::directory_iterator()), 1)
        << "nothing new in root's folder";
    const fs::path moved = home / "ZK-470.moved" / "app.conf";
    EXPECT_EQ(CFileSettings(moved.string()).ReadString("DspMcu", "Language"), "English");
    EXPECT_EQ(StatOf(moved).st_uid, kOtherUser);
}

TEST(FileSettings, AsRootALinkedSettingsFolderLeadsOnlyToItsOwnersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the rule is root's";
    // A folder on the settings file's way that is a link follows the rule of a linked file: a
    // user's link only to that user's folder. Root's folders get nothing: no settings file, no
    // lock file, and their file is not read as the settings.
    auto dir = ScratchDir("settings/root-folder-links");
    const std::string rootText = "[Network]\nPort=8899\n";
    const struct {
        const char *name;
        const char *linked;  // the folder that is a link: "ZK-470" or the configuration folder
        uid_t linkOwner;
        uid_t targetOwner;
        bool written;
    } cases[] = {
        {"the program's folder, a user's link to a folder of root's", "ZK-470", kOtherUser, 0, false},
        {"the configuration folder, a user's link to a folder of root's", "config", kOtherUser, 0, false},
        {"the program's folder, a user's link to the user's folder", "ZK-470", kOtherUser, kOtherUser, true},
        {"the program's folder, root's link to a folder of root's", "ZK-470", 0, 0, true},
    };
    // n gives each case its own home folder, so no case meets an earlier case's links.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = dir / std::to_string(n++);
        const fs::path target = home / "target";
        // linked is either the program's folder or the configuration folder. The target is laid
        // out so the settings path resolves through the link to targetFolder/app.conf.
        const bool linkedProgramFolder = std::string(c.linked) == "ZK-470";
        // The target holds what the link stands for: the program's folder, or a configuration
        // folder with the program's folder in it.
        const fs::path targetFolder = linkedProgramFolder ? target : target / "ZK-470";
        fs::create_directories(targetFolder);
        fs::create_directories(home / "config");
        WriteText(targetFolder / "app.conf", rootText);
        // The home and configuration folders are the user's, while the target, its folder and its
        // file belong to the case's target owner.
        for (const fs::path &p : {home, home / "config"})
            ASSERT_EQ(::chown(p.c_str(), kOtherUser, kOtherGroup), 0);
        for (const fs::path &p : {target, targetFolder, targetFolder / "app.conf"})
            ASSERT_EQ(::chown(p.c_str(), c.targetOwner, c.targetOwner), 0);
        const fs::path link = linkedProgramFolder ? home / "config" / "ZK-470" : home / "config";
        fs::remove(link);
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const fs::path path = home / "config" / "ZK-470" / "app.conf";

        CFileSettings settings(path.string());
        testing::internal::CaptureStderr();
        EXPECT_EQ(settings.Write("DspMcu", "Language", "English"), c.written);
        // A refused path is not read either: Port gives the default instead of 8899 from the
        // target's file.
        EXPECT_EQ(settings.ReadString("Network", "Port", "(not read)"), c.written ? "8899" : "(not read)");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(fs::is_symlink(link));
        if (c.written) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(CFileSettings((targetFolder / "app.conf").string()).ReadString("DspMcu", "Language"), "English");
            continue;
        }
        // The refusal names the file and says that a link on its way belongs to another user.
        EXPECT_NE(said.find("zk470: the settings file " + path.string() +
                            " is not saved: a link on its way belongs to another user"),
                  std::string::npos)
            << said;
        EXPECT_EQ(Slurp(targetFolder / "app.conf"), rootText);
        // Nothing new in the target folder: neither a settings file nor a lock.
        EXPECT_EQ(std::distance(fs::directory_iterator(targetFolder), fs::directory_iterator()), 1)
            << "nothing new in root's folder";
    }
}
