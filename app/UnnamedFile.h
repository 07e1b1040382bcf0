#pragma once
// A file of the program's own that has no name in any folder: it lives in memory while its
// descriptor is open and goes with the process however the process ends, so a print or an export
// killed midway leaves nothing behind, and no other user can swap it for a link between its
// writing and its reading. A library that writes only to a named path (the PDF printer, the
// workbook writer) is given the descriptor's path under /proc, which opens this very file again;
// what it wrote is read back through that same path, which names this file in this process
// alone. Qt-free.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CUnnamedFile {
public:
    // `label` shows only in the process's descriptor list (/proc/<pid>/fd), for whoever looks.
    explicit CUnnamedFile(const char *label);
    ~CUnnamedFile();
    CUnnamedFile(const CUnnamedFile &) = delete;
    CUnnamedFile &operator=(const CUnnamedFile &) = delete;

    // False when no such file could be made; Error() then tells why (an errno).
    bool Ok() const { return m_fd >= 0; }
    int Error() const { return m_error; }
    // The path that opens this file again, in this process only.
    std::string Path() const;
    // The whole file as it stands; false with Error() set on a read error or a file over `limit`.
    bool ReadAll(std::size_t limit, std::vector<std::uint8_t> &out);

private:
    int m_fd = -1;
    int m_error = 0;
};
