#pragma once
// Writes a table of texts as an .xlsx workbook: one sheet named after the table, a first row of
// column names, then one row per record, every cell a text. The workbook is assembled in a file of
// the program's own with no name in any folder (CUnnamedFile) and then written over the target by
// WriteFileBytes, so a failed or killed export leaves no half-written workbook and no temporary
// file, and keeps an older file of that name. Qt-free.
//
// The library writes each part of a workbook (its XML files) into a file of its own, which has a
// name for a moment before it is unlinked. Those files go into a folder of the program's own
// (WorkbookPartsFolder), not into the user's temporary folder, which the library takes only when
// neither that folder nor the one in the cache folder can be had: an export killed at that
// moment leaves its file there, and the next export that runs while no other does removes it.

#include <string>
#include <vector>

struct ExcelExportResult {
    bool ok = false;
    std::string error;  // why it failed, for the user
};

// The first choice of that folder: $XDG_RUNTIME_DIR/ZK-470/workbook-parts, without a runtime
// folder the same in $XDG_CACHE_HOME (~/.cache). Empty when neither is known.
std::string WorkbookPartsFolder();

ExcelExportResult WriteTextWorkbook(const std::string &path, const std::string &table,
                                    const std::vector<std::string> &columns,
                                    const std::vector<std::vector<std::string>> &rows);
