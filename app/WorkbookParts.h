#pragma once
// The folder where the workbook writer keeps the parts of a workbook (its XML files) while it
// assembles them. The library writes each part into a file of its own that has a name for a
// moment before it is unlinked; an export killed at that moment leaves the file behind. So the
// parts go into a folder of the program's own instead of the user's temporary folder:
// $XDG_RUNTIME_DIR/ZK-470/workbook-parts, else the same in $XDG_CACHE_HOME (~/.cache), made with
// mode 0700 and taken only when no other user may write to it. Where neither can be had, the
// library takes the temporary folder as it would without one.
//
// Each export works in a subfolder of its own there ("export-" and twelve hex digits) and holds an
// flock on it while it runs. Every export first removes the subfolders no export holds any more
// (those of killed exports, with whatever they hold), so nothing of a killed export outlives the
// next export, and no export ever waits for or disturbs another one. The library is given the
// subfolder through its descriptor's path under /proc, so a folder renamed or swapped for a link
// meanwhile changes nothing of where the parts go. Qt-free.

#include <string>

// The first choice of the parts folder; empty when neither the runtime folder nor a cache folder
// is known.
std::string WorkbookPartsFolder();

// The subfolder of one export, made, held and cleared for the export's life.
class CWorkbookParts {
public:
    CWorkbookParts();
    ~CWorkbookParts();
    CWorkbookParts(const CWorkbookParts &) = delete;
    CWorkbookParts &operator=(const CWorkbookParts &) = delete;

    // The subfolder's path for the library; null when no parts folder can be had (the library
    // then takes the temporary folder).
    char *Path() { return m_run >= 0 ? m_path.data() : nullptr; }

private:
    int m_folder = -1;  // the parts folder
    int m_run = -1;     // this export's subfolder
    std::string m_name;
    std::string m_path;
};
