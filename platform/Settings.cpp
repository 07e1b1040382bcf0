#include "platform/Settings.h"

#include "platform/GlobalData.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kSettingsFolder = "ZK-470";
constexpr const char *kSettingsFile = "QX-ZK-470-GV1.00_GB2312.conf";
// The program writes a few hundred bytes; a file far beyond that is not our settings.
constexpr std::size_t kSettingsFileLimit = 1u << 20;

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

void AppendUtf8(std::string &out, unsigned cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool LockExclusive(int fd)
{
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Holds the advisory locks of the settings file `file` while it lives: an flock on the folder that
// holds it, then one on the ".flock" file beside it. Every instance takes both in this order. The
// folder's lock still orders the instances where the lock file cannot be opened (an older root
// run's file of mode 0600 in the user's folder); the lock file's keeps out older versions of the
// program, which take only that one.
class FileLock {
public:
    explicit FileLock(const CFileAt &file)
    {
        m_folder = ::openat(file.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder >= 0 && !LockExclusive(m_folder))
            Close(m_folder);
        m_file = OpenLockFileAt(file.Folder(), file.Name() + ".flock");
        if (m_file >= 0 && !LockExclusive(m_file))
            Close(m_file);
        if (m_file < 0)
            m_error = errno;
    }
    ~FileLock()
    {
        Close(m_file);
        Close(m_folder);
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    bool ok() const { return m_folder >= 0 || m_file >= 0; }
    // Why the lock file could not be had.
    int error() const { return m_error; }

private:
    static void Close(int &fd)
    {
        if (fd >= 0)
            ::close(fd);  // releases its flock
        fd = -1;
    }

    int m_folder = -1;
    int m_file = -1;
    int m_error = 0;
};

// Why a path cannot be used, for the messages on stderr.
std::string ReasonOf(int error)
{
    if (error == EPERM)
        return "a link on its way belongs to another user and leads to what that user does not own";
    return std::strerror(error);
}

std::atomic<ISettings *> g_installedSettings{nullptr};

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// A name (group or key) to its position in the document or the group.
using NameIndex = std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>>;

// Where each group and each key of a document is, so that a lookup does not walk the file.
struct DocumentIndex {
    NameIndex groups;
    std::vector<NameIndex> keys;  // one per group, in the document's order

    void Clear()
    {
        groups.clear();
        keys.clear();
    }
    // The position of the group; nullopt when absent.
    std::optional<std::size_t> Group(std::string_view name) const
    {
        auto it = groups.find(name);
        return it == groups.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    }
};

DocumentIndex IndexOf(const ini::Document &doc)
{
    DocumentIndex index;
    index.keys.resize(doc.size());
    for (std::size_t g = 0; g < doc.size(); ++g) {
        index.groups.emplace(doc[g].name, g);
        for (std::size_t e = 0; e < doc[g].entries.size(); ++e)
            index.keys[g].emplace(doc[g].entries[e].key, e);
    }
    return index;
}

ini::Document ParseIndexed(std::string_view text, DocumentIndex &index);

}  // namespace

// The settings file as last read or written; m_stamp is the stamp of that version (none: no file).
struct CFileSettings::Cache {
    std::string text;  // the file's text that doc was parsed from or written as
    ini::Document doc;
    DocumentIndex index;
};

// ---- ISettings -------------------------------------------------------------------------------

std::string ISettings::ReadString(std::string_view group, std::string_view key, std::string_view fallback) const
{
    auto value = Read(group, key);
    return value ? *value : std::string(fallback);
}

int ISettings::ReadInt(std::string_view group, std::string_view key, int fallback) const
{
    auto value = Read(group, key);
    if (!value)
        return fallback;
    std::string_view text = Trim(*value);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int result = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return fallback;
    return result;
}

bool ISettings::WriteInt(std::string_view group, std::string_view key, int value)
{
    return Write(group, key, std::to_string(value));
}

// ---- file store --------------------------------------------------------------------------------

std::string DefaultSettingsPath()
{
    std::string base;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char *home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        base = std::string(home) + "/.config";
    else
        base = ".config";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/" + kSettingsFolder + "/" + kSettingsFile;
}

CFileSettings::CFileSettings(std::string path) : m_path(std::move(path)) {}

CFileSettings::~CFileSettings() = default;

std::uint64_t CFileSettings::Parses() const
{
    std::lock_guard guard(m_mutex);
    return m_parses;
}

void CFileSettings::ReportUnusable(const std::string &reason) const
{
    if (reason == m_reported)
        return;
    m_reported = reason;
    std::fprintf(stderr, "zk470: the settings file %s is not used: %s; nothing is read from it or saved into it\n",
                 m_path.c_str(), reason.c_str());
}

bool CFileSettings::ReportNotSaved(const std::string &reason) const
{
    if (reason != m_notSaved) {
        m_notSaved = reason;
        std::fprintf(stderr, "zk470: the settings file %s is not saved: %s\n", m_path.c_str(), reason.c_str());
    }
    return false;
}

bool CFileSettings::Refresh() const
{
    // The stamp is compared by path: only a file whose stamp is not the kept one's is opened and
    // read, through its folder (OpenFileAt), so what is kept was always read by the rules there.
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            ReportUnusable(ReasonOf(errno));
            m_cache.reset();
            return false;
        }
        if (!m_cache || m_stamp || !m_cache->doc.empty())
            m_cache = std::make_unique<Cache>();  // no file: no values
        m_stamp.reset();
        m_reported.clear();
        return true;
    }
    if (m_cache && m_stamp && *m_stamp == StampOf(st))
        return true;
    const std::optional<CFileAt> file = OpenFileAt(m_path, false);
    if (!file) {
        if (errno == ENOENT || errno == ENOTDIR) {  // gone since the stat
            m_cache = std::make_unique<Cache>();
            m_stamp.reset();
            m_reported.clear();
            return true;
        }
        ReportUnusable(ReasonOf(errno));
        m_cache.reset();
        return false;
    }
    return Load(*file);
}

bool CFileSettings::Load(const CFileAt &file) const
{
    std::string text;
    FileStamp stamp;
    int error = 0;
    switch (ReadRegularFileAt(file.Folder(), file.Name(), kSettingsFileLimit, text, &stamp, &error)) {
    case FileReadStatus::Ok:
        // The same text gives the same document: only another one is parsed.
        if (!m_cache || m_cache->text != text) {
            auto cache = std::make_unique<Cache>();
            cache->doc = ParseIndexed(text, cache->index);
            m_cache = std::move(cache);
            ++m_parses;
        }
        m_stamp = stamp;
        m_cache->text = std::move(text);
        m_reported.clear();
        return true;
    case FileReadStatus::Missing:
        m_cache = std::make_unique<Cache>();
        m_stamp.reset();
        m_reported.clear();
        return true;
    case FileReadStatus::TooLarge: ReportUnusable("it is larger than the 1 MiB a settings file may have"); break;
    case FileReadStatus::NotRegular: ReportUnusable("it is not a regular file"); break;
    case FileReadStatus::Failed: ReportUnusable(ReasonOf(error)); break;
    }
    m_cache.reset();
    return false;
}

std::optional<std::string> CFileSettings::Read(std::string_view group, std::string_view key) const
{
    // The file is only ever replaced whole, so a read without the file lock sees one complete version.
    std::lock_guard guard(m_mutex);
    if (!Refresh())
        return std::nullopt;
    const auto g = m_cache->index.Group(group);
    if (!g)
        return std::nullopt;
    const NameIndex &keys = m_cache->index.keys[*g];
    const auto it = keys.find(key);
    if (it == keys.end())
        return std::nullopt;
    return ini::UnescapeValue(m_cache->doc[*g].entries[it->second].value);
}

bool CFileSettings::Write(std::string_view group, std::string_view key, std::string_view value)
{
    if (group.empty() || key.empty())
        return false;
    const std::string stored = ini::EscapeValue(value);
    return Update([&](ini::Document &doc) { return ini::SetValue(doc, group, key, stored); });
}

bool CFileSettings::Remove(std::string_view group, std::string_view key)
{
    return Update([&](ini::Document &doc) { return ini::RemoveValue(doc, group, key); });
}

std::vector<std::string> CFileSettings::Keys(std::string_view group) const
{
    std::vector<std::string> keys;
    std::lock_guard guard(m_mutex);
    if (!Refresh())
        return keys;
    if (const auto g = m_cache->index.Group(group))
        for (const auto &e : m_cache->doc[*g].entries)
            keys.push_back(e.key);
    return keys;
}

bool CFileSettings::RemoveGroup(std::string_view group)
{
    return Update([&](ini::Document &doc) {
        return std::erase_if(doc, [&](const ini::Group &g) { return g.name == group; }) > 0;
    });
}

template <typename Change> bool CFileSettings::Update(Change &&change)
{
    std::lock_guard guard(m_mutex);
    // The folder is opened once, with the links on the way followed (a linked file is written
    // through, into the file it names, and the link stays; as root, a link of another user only to
    // what that user owns). The lock, the read and the replace all work in that folder, so a
    // folder renamed on the way, or a link put in its place, meanwhile changes nothing of where
    // they go.
    const std::optional<CFileAt> file = OpenFileAt(m_path, true);
    if (!file)
        return ReportNotSaved(ReasonOf(errno));
    FileLock lock(*file);
    if (!lock.ok())
        return ReportNotSaved("its lock file " + file->Name() + ".flock cannot be opened: " +
                              std::strerror(lock.error()));

    // Under the lock the file is read again whatever its stamp says: another instance's rewrite
    // within one tick of the file system's clock, or into an inode that ours freed, leaves the
    // stamp as it was. A file that exists but cannot be read is left alone rather than replaced
    // by our one value (and said as unusable).
    if (!Load(*file))
        return false;
    if (!change(m_cache->doc))
        return true;  // nothing changed: the file stays as it is
    // From here the kept document is ours, not the file's, until the file holds it.
    m_stamp.reset();
    m_cache->index = IndexOf(m_cache->doc);
    m_cache->text = ini::Serialize(m_cache->doc);

    // A new file that root makes in a user's folder goes to that user; a replaced one keeps its
    // owner, group and mode, and one its owner made read-only is not replaced.
    std::optional<FileStamp> written;
    const ReplaceOptions options{.newMode = 0600, .newFileToFolderOwner = true};
    const ReplaceStatus status = ReplaceFileAt(file->Folder(), file->Name(), m_cache->text, options, &written);
    if (status != ReplaceStatus::Ok) {
        const int error = errno;
        m_cache.reset();
        if (status != ReplaceStatus::ReadOnly)
            return ReportNotSaved(ReasonOf(error));
        struct stat st {};
        char mode[8] = "";
        if (::fstatat(file->Folder(), file->Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            std::snprintf(mode, sizeof mode, " (%04o)", static_cast<unsigned>(st.st_mode & 07777));
        return ReportNotSaved(std::string("its owner has made it read-only") + mode);
    }
    m_notSaved.clear();
    // Keep what was written as the file's version while the file is the one made here.
    if (written)
        m_stamp = written;
    else
        m_cache.reset();
    return true;
}

ISettings &AppSettings()
{
    if (ISettings *installed = g_installedSettings.load())
        return *installed;
    static CFileSettings fileSettings(DefaultSettingsPath());
    return fileSettings;
}

void SetAppSettings(ISettings *settings)
{
    g_installedSettings.store(settings);
}

void LoadNetworkSettings(const ISettings &settings)
{
    std::string address(Trim(settings.ReadString(kNetworkGroup, kNetworkAddressKey)));
    g_strWifiIp.Set(address.empty() ? g_strDefaultWifiIp : address);
    int port = settings.ReadInt(kNetworkGroup, kNetworkPortKey, kDefaultWifiPort);
    g_nWifiPort.store(port >= 1 && port <= 65535 ? port : kDefaultWifiPort);
}

bool SaveNetworkSettings(ISettings &settings)
{
    const bool address = settings.Write(kNetworkGroup, kNetworkAddressKey, g_strWifiIp.Get());
    const bool port = settings.WriteInt(kNetworkGroup, kNetworkPortKey, g_nWifiPort.load());
    return address && port;
}

bool IsIpv4Address(std::string_view text)
{
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        ++parts;
        if (i == text.size())
            return parts == 4;
        if (text[i] != '.' || parts == 4)
            return false;
        ++i;
    }
}

// ---- INI text ----------------------------------------------------------------------------------

namespace ini {

std::string EscapeKey(std::string_view key)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/') {
            out.push_back('\\');
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-' || c == '.' || u >= 0x80) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0xF]);
        }
    }
    return out;
}

std::string UnescapeKey(std::string_view stored)
{
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        char c = stored[i];
        if (c == '\\') {
            out.push_back('/');
        } else if (c == '%' && i + 2 < stored.size() && IsHexDigit(stored[i + 1]) && IsHexDigit(stored[i + 2])) {
            out.push_back(static_cast<char>(HexValue(stored[i + 1]) * 16 + HexValue(stored[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string EscapeValue(std::string_view value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string body;
    bool quote = !value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                                    value.back() == '\t');
    if (!value.empty() && value.front() == '@')
        body.push_back('@');
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': body += "\\\\"; break;
        case '"': body += "\\\""; break;
        case '\n': body += "\\n"; break;
        case '\r': body += "\\r"; break;
        case '\t': body += "\\t"; break;
        case ';':
        case ',':
        case '=':
            quote = true;
            body.push_back(c);
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                body += "\\x";
                body.push_back(kHex[u >> 4]);
                body.push_back(kHex[u & 0xF]);
                // A following hex digit would extend the escape: close and reopen the quotes.
                if (i + 1 < value.size() && IsHexDigit(value[i + 1])) {
                    body += "\"\"";
                    quote = true;
                }
            } else {
                body.push_back(c);
            }
        }
    }
    return quote ? "\"" + body + "\"" : body;
}

std::string UnescapeValue(std::string_view stored)
{
    stored = Trim(stored);
    if (stored.starts_with("@") && !stored.starts_with("@@"))
        return std::string(stored);  // a typed value we do not interpret: keep its text
    std::string out;
    bool quoted = false;
    std::size_t i = 0;
    std::size_t unquotedEnd = 0;  // trailing blanks outside quotes are not part of the value
    for (; i < stored.size(); ++i) {
        char c = stored[i];
        if (c == '"') {
            quoted = !quoted;
            unquotedEnd = out.size();
            continue;
        }
        if (!quoted && c == ';')
            break;
        if (c == '\\' && i + 1 < stored.size()) {
            char e = stored[++i];
            switch (e) {
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'v': out.push_back('\v'); break;
            case 'x': {
                unsigned cp = 0;
                std::size_t digits = 0;
                while (i + 1 < stored.size() && IsHexDigit(stored[i + 1]) && digits < 4) {
                    cp = cp * 16 + static_cast<unsigned>(HexValue(stored[++i]));
                    ++digits;
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned v = static_cast<unsigned>(e - '0');
                    for (int k = 0; k < 2 && i + 1 < stored.size() && stored[i + 1] >= '0' && stored[i + 1] <= '7'; ++k)
                        v = v * 8 + static_cast<unsigned>(stored[++i] - '0');
                    AppendUtf8(out, v);
                } else {
                    out.push_back(e);  // \\, \", \', \? and anything else stand for themselves
                }
            }
            if (!quoted)
                unquotedEnd = out.size();
            continue;
        }
        out.push_back(c);
        if (quoted || (c != ' ' && c != '\t'))
            unquotedEnd = out.size();
    }
    out.resize(unquotedEnd);
    // A text that begins with '@' is stored with the '@' doubled, inside the quotes when it needs
    // them, so the doubling is undone after the quotes and escapes.
    if (out.starts_with("@@"))
        out.erase(0, 1);
    return out;
}

namespace {

// True when the line (less a trailing CR) ends in an odd number of backslashes.
bool EndsInContinuation(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::size_t n = 0;
    while (n < line.size() && line[line.size() - 1 - n] == '\\')
        ++n;
    return n % 2 == 1;
}

}  // namespace

Document Parse(std::string_view text)
{
    DocumentIndex index;
    return ParseIndexed(text, index);
}

std::string Serialize(const Document &doc)
{
    std::string out;
    for (const auto &g : doc) {
        if (g.entries.empty())
            continue;
        if (!out.empty())
            out.push_back('\n');
        out += "[" + EscapeKey(g.name) + "]\n";
        for (const auto &e : g.entries) {
            out += EscapeKey(e.key) + "=";
            // A value ending in a lone backslash was read from the file's last line; followed by
            // another line it would continue there and take that line in. Written escaped, it
            // reads back as it was read.
            out += EndsInContinuation(e.value) ? EscapeValue(UnescapeValue(e.value)) : e.value;
            out += "\n";
        }
    }
    return out;
}

bool SetValue(Document &doc, std::string_view group, std::string_view key, std::string_view stored)
{
    auto groupIt = std::find_if(doc.begin(), doc.end(), [&](const Group &g) { return g.name == group; });
    if (groupIt == doc.end()) {
        doc.push_back({std::string(group), {}});
        groupIt = doc.end() - 1;
    }
    auto &entries = groupIt->entries;
    auto entryIt = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.key == key; });
    if (entryIt == entries.end()) {
        entries.push_back({std::string(key), std::string(stored)});
        return true;
    }
    if (entryIt->value == stored)
        return false;
    entryIt->value = stored;
    return true;
}

bool RemoveValue(Document &doc, std::string_view group, std::string_view key)
{
    auto groupIt = std::find_if(doc.begin(), doc.end(), [&](const Group &g) { return g.name == group; });
    if (groupIt == doc.end())
        return false;
    auto &entries = groupIt->entries;
    const auto before = entries.size();
    std::erase_if(entries, [&](const Entry &e) { return e.key == key; });
    if (entries.size() == before)
        return false;
    if (entries.empty())
        doc.erase(groupIt);
    return true;
}

}  // namespace ini

namespace {

// The end of the line that starts at pos: its first CR or LF, else the end of the text.
std::size_t LineEnd(std::string_view text, std::size_t pos)
{
    const std::size_t end = text.find_first_of("\r\n", pos);
    return end == std::string_view::npos ? text.size() : end;
}

// The start of the next line after the line end at `end`: CR LF and LF CR count as one.
std::size_t PastLineEnd(std::string_view text, std::size_t end)
{
    if (end >= text.size())
        return end;
    if (end + 1 < text.size() && (text[end + 1] == '\r' || text[end + 1] == '\n') && text[end + 1] != text[end])
        return end + 2;
    return end + 1;
}

// How many backslashes end the text.
std::size_t TrailingBackslashes(std::string_view text)
{
    std::size_t n = 0;
    while (n < text.size() && text[text.size() - 1 - n] == '\\')
        ++n;
    return n;
}

ini::Document ParseIndexed(std::string_view text, DocumentIndex &index)
{
    ini::Document doc;
    index.Clear();
    std::size_t current = 0;
    bool inGroup = false;
    // A group named again continues where it stands in the document.
    const auto enterGroup = [&](std::string name) {
        auto [it, added] = index.groups.try_emplace(std::move(name), doc.size());
        if (added) {
            doc.push_back({it->first, {}});
            index.keys.emplace_back();
        }
        current = it->second;
        inGroup = true;
    };
    std::string line;
    std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < text.size()) {
        std::size_t end = LineEnd(text, pos);
        line.assign(text.substr(pos, end - pos));
        std::size_t backslashes = TrailingBackslashes(line);
        pos = PastLineEnd(text, end);
        // A line ending in a backslash continues on the next one; a value ending in an escaped
        // backslash (two of them) does not. The count of trailing backslashes is carried along,
        // so a long run of joined lines is not counted again at each join.
        while (backslashes % 2 == 1 && pos < text.size()) {
            line.pop_back();
            end = LineEnd(text, pos);
            const std::string_view next = text.substr(pos, end - pos);
            const std::size_t nextBackslashes = TrailingBackslashes(next);
            backslashes = nextBackslashes == next.size() ? backslashes - 1 + next.size() : nextBackslashes;
            line += next;
            pos = PastLineEnd(text, end);
        }
        std::string_view l = Trim(line);
        if (l.empty() || l.front() == ';' || l.front() == '#')
            continue;
        if (l.front() == '[') {
            auto close = l.find(']');
            std::string name =
                ini::UnescapeKey(l.substr(1, close == std::string_view::npos ? l.size() - 1 : close - 1));
            enterGroup(std::move(name));
            continue;
        }
        auto eq = l.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string key = ini::UnescapeKey(Trim(l.substr(0, eq)));
        if (key.empty())
            continue;
        if (!inGroup)
            enterGroup("General");
        std::string value(Trim(l.substr(eq + 1)));
        auto &entries = doc[current].entries;
        auto [it, added] = index.keys[current].try_emplace(std::move(key), entries.size());
        if (added)
            entries.push_back({it->first, std::move(value)});
        else
            entries[it->second].value = std::move(value);  // the last of repeated keys wins
    }
    return doc;
}

}  // namespace
