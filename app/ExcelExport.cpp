#include "app/ExcelExport.h"

#include "app/UnnamedFile.h"

#include "model/PresetFiles.h"
#include "platform/RegularFile.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The largest workbook read back: far above any report.
constexpr std::size_t kWorkbookLimit = 256u << 20;

std::string SystemError(int err) { return err ? std::strerror(err) : "I/O error"; }

// libxlsxwriter, loaded at the first export: it brings the crypto and zip libraries with it, which
// every start of the program would otherwise load and relocate for a report few users write.
struct XlsxWriter {
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    std::string error;  // why it could not be loaded; empty when loaded
};

template <typename F>
bool Bind(void *lib, const char *name, F &fn)
{
    fn = reinterpret_cast<F>(::dlsym(lib, name));
    return fn != nullptr;
}

XlsxWriter LoadXlsxWriter()
{
    XlsxWriter x;
    void *lib = ::dlopen(ZK_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        const char *why = ::dlerror();
        x.error = std::string("the Excel library ") + ZK_XLSXWRITER_SONAME + " could not be loaded" +
                  (why ? std::string(": ") + why : std::string());
        return x;
    }
    if (!Bind(lib, "workbook_new_opt", x.workbook_new_opt) ||
        !Bind(lib, "workbook_add_worksheet", x.workbook_add_worksheet) ||
        !Bind(lib, "worksheet_write_string", x.worksheet_write_string) ||
        !Bind(lib, "workbook_close", x.workbook_close) || !Bind(lib, "lxw_strerror", x.lxw_strerror)) {
        ::dlclose(lib);
        XlsxWriter missing;
        missing.error = std::string("the Excel library ") + ZK_XLSXWRITER_SONAME + " lacks a function the export needs";
        return missing;
    }
    return x;  // a loaded library stays loaded
}

const XlsxWriter &Xlsx()
{
    static const XlsxWriter x = LoadXlsxWriter();
    return x;
}

// Takes an flock, again after a signal; false when it cannot be had (EWOULDBLOCK for LOCK_NB while
// another holds it, or a file system without flock).
bool Lock(int fd, int operation)
{
    while (::flock(fd, operation) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Removes every file of the parts folder `dir`: the parts of exports that were killed while a
// part had a name (the library names each part's file for a moment before it unlinks it).
void RemoveLeftOverParts(int dir)
{
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *list = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (list == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (const dirent *entry = ::readdir(list)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            (void)::unlinkat(dir, name.c_str(), 0);  // a folder stays
    }
    ::closedir(list);
}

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

// The parts folder at `path`, made with mode 0700 where missing and opened; -1 when it cannot be
// had or when another user may write into it.
int OpenPartsFolder(const std::string &path)
{
    if (!MakeFolders(path))
        return -1;
    const std::optional<CFileAt> at = OpenFileAt(path, false);
    if (!at)
        return -1;
    const int fd = ::openat(at->Folder(), at->Name().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const uid_t self = ::geteuid();
    const bool own = fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
                     (st.st_uid == self || self == 0);
    if (fd >= 0 && !own)
        ::close(fd);
    return own ? fd : -1;
}

// The parts folder, open for one export: the first of PartsFolders that can be had. Every running
// export holds an flock on it, shared; one that finds no other export running takes it
// exclusively for a moment first and removes what killed exports left. The library reaches the
// folder through this descriptor's path under /proc, so a folder renamed or swapped for a link
// meanwhile changes nothing of where the parts go.
class CPartsFolder {
public:
    CPartsFolder()
    {
        for (const std::string &path : PartsFolders())
            if ((m_fd = OpenPartsFolder(path)) >= 0)
                break;
        if (m_fd < 0)
            return;
        if (Lock(m_fd, LOCK_EX | LOCK_NB))
            RemoveLeftOverParts(m_fd);
        // Shared from here on; this waits only while another export removes leftovers.
        (void)Lock(m_fd, LOCK_SH);
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~CPartsFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // and with it the lock
    }
    CPartsFolder(const CPartsFolder &) = delete;
    CPartsFolder &operator=(const CPartsFolder &) = delete;

    // The folder's path for the library; null without a usable folder (the library then takes
    // the temporary folder).
    char *Path() { return m_fd >= 0 ? m_path.data() : nullptr; }

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace

std::string WorkbookPartsFolder()
{
    const std::vector<std::string> folders = PartsFolders();
    return folders.empty() ? std::string() : folders.front();
}

ExcelExportResult WriteTextWorkbook(const std::string &path, const std::string &table,
                                    const std::vector<std::string> &columns,
                                    const std::vector<std::vector<std::string>> &rows)
{
    const XlsxWriter &xlsx = Xlsx();
    if (!xlsx.error.empty())
        return {false, xlsx.error};
    // The workbook is assembled in a file of the program's own with no name in any folder: a killed
    // export leaves nothing behind, and no other user can reach it before it is read back.
    CUnnamedFile workbookFile("zk470-xlsx");
    if (!workbookFile.Ok())
        return {false, SystemError(workbookFile.Error())};
    const std::string file = workbookFile.Path();
    // The library writes each part of the workbook into a file of the parts folder, which it
    // unlinks at once; the folder is held until the workbook is closed.
    CPartsFolder parts;
    lxw_workbook_options options{};
    options.tmpdir = parts.Path();

    lxw_workbook *workbook = xlsx.workbook_new_opt(file.c_str(), &options);
    if (!workbook)
        return {false, "the workbook could not be created"};
    lxw_worksheet *sheet = xlsx.workbook_add_worksheet(workbook, table.c_str());
    lxw_error err = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    const auto put = [&](std::size_t row, std::size_t col, const std::string &text) {
        if (err == LXW_NO_ERROR)
            err = xlsx.worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), text.c_str(), nullptr);
    };
    for (std::size_t c = 0; c < columns.size(); ++c)
        put(0, c, columns[c]);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < columns.size() && c < rows[r].size(); ++c)
            put(r + 1, c, rows[r][c]);
    const lxw_error closed = xlsx.workbook_close(workbook);  // writes the file; frees the workbook either way
    if (err == LXW_NO_ERROR)
        err = closed;
    if (err != LXW_NO_ERROR)
        return {false, xlsx.lxw_strerror(err)};

    std::vector<std::uint8_t> bytes;
    if (!workbookFile.ReadAll(kWorkbookLimit, bytes))
        return {false, SystemError(workbookFile.Error())};
    if (bytes.empty())
        return {false, "the workbook could not be written"};
    errno = 0;
    if (!WriteFileBytes(path, bytes))
        return {false, SystemError(errno)};
    return {true, {}};
}
