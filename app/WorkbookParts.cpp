#include "app/WorkbookParts.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::string_view kRunPrefix = "export-";

// The folders an export may keep its parts in, the first choice first: in the runtime folder
// (memory, the user's alone, emptied at logout), else in the cache folder.
std::vector<std::string> PartsFolders()
{
    std::vector<std::string> folders;
    const auto add = [&](std::string base) {
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        folders.push_back(base + "/ZK-470/workbook-parts");
    };
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
        add(runtime);
    if (const char *cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        add(cache);
    else if (const char *home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        add(std::string(home) + "/.cache");
    return folders;
}

// The parts folder at `path`, made where missing and opened; -1 when it cannot be had or when
// another user may write into it.
int OpenPartsFolder(const std::string &path)
{
    if (!MakeFolders(path))
        return -1;
    const std::optional<CFileAt> at = OpenFileAt(path, false);
    if (!at)
        return -1;
    const int fd = ::openat(at->Folder(), at->Name().c_str(), kFolderFlags);
    struct stat st {};
    const uid_t self = ::geteuid();
    const bool own = fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
                     (st.st_uid == self || self == 0);
    if (fd >= 0 && !own)
        ::close(fd);
    return own ? fd : -1;
}

// Takes an flock without waiting, again after a signal. False with errno EWOULDBLOCK while another
// holds it, with another errno on a file system without flock.
bool TryLock(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// The names in the open folder `dir`, but "." and "..".
std::vector<std::string> NamesIn(int dir)
{
    std::vector<std::string> names;
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *list = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (list == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent *entry = ::readdir(list)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(list);
    return names;
}

// Removes the subfolder `name` of the parts folder `dir`, held as `run`, with the files in it.
void RemoveRun(int dir, const std::string &name, int run)
{
    for (const std::string &file : NamesIn(run))
        (void)::unlinkat(run, file.c_str(), 0);
    if (NamesFile(dir, name, run))
        (void)::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
}

// Removes the subfolders of the parts folder `dir` that no export holds.
void RemoveLeftOverRuns(int dir)
{
    for (const std::string &name : NamesIn(dir)) {
        if (name.compare(0, kRunPrefix.size(), kRunPrefix) != 0)
            continue;
        const int run = ::openat(dir, name.c_str(), kFolderFlags);
        if (run < 0)
            continue;
        if (TryLock(run))
            RemoveRun(dir, name, run);
        ::close(run);
    }
}

// Makes a subfolder of the parts folder `dir` and takes its flock: its descriptor, with its name
// in `name`; -1 when none can be made. Another export's clearing may take a subfolder in the
// moment between its making and its lock, and remove it: then another is made.
int MakeRun(int dir, std::string &name)
{
    struct stat folder {};
    if (::fstat(dir, &folder) != 0)
        return -1;
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = std::string(kRunPrefix) + RandomHexDigits(12);
        if (::mkdirat(dir, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        const int run = ::openat(dir, name.c_str(), kFolderFlags);
        if (run < 0)
            continue;
        // Without flock on this file system nobody removes anything here: it is used unlocked.
        const bool locked = TryLock(run) || errno != EWOULDBLOCK;
        if (locked && NamesFile(dir, name, run)) {
            // Root made it in a folder of another user: it goes to that user, as the folder did.
            if (::geteuid() == 0 && folder.st_uid != 0)
                (void)::fchown(run, folder.st_uid, folder.st_gid);
            return run;
        }
        ::close(run);
    }
    return -1;
}

}  // namespace

std::string WorkbookPartsFolder()
{
    const std::vector<std::string> folders = PartsFolders();
    return folders.empty() ? std::string() : folders.front();
}

CWorkbookParts::CWorkbookParts()
{
    for (const std::string &path : PartsFolders()) {
        m_folder = OpenPartsFolder(path);
        if (m_folder < 0)
            continue;
        m_run = MakeRun(m_folder, m_name);
        if (m_run >= 0)
            break;
        ::close(m_folder);
        m_folder = -1;
    }
    if (m_run < 0)
        return;
    RemoveLeftOverRuns(m_folder);  // this export's own is held
    m_path = "/proc/self/fd/" + std::to_string(m_run);
}

CWorkbookParts::~CWorkbookParts()
{
    if (m_run >= 0) {
        RemoveRun(m_folder, m_name, m_run);
        ::close(m_run);  // and with it the lock
    }
    if (m_folder >= 0)
        ::close(m_folder);
}
