#pragma once
// Writes a table of texts as an .xlsx workbook: one sheet named after the table, a first row of
// column names, then one row per record, every cell a text. The workbook is assembled in a file of
// the program's own with no name in any folder (CUnnamedFile) and then written over the target by
// WriteFileBytes, so a failed or killed export leaves no half-written workbook and no temporary
// file, and keeps an older file of that name. Qt-free.
// The library keeps the workbook's parts in a folder of the program's own (CWorkbookParts).

#include <string>
#include <vector>

struct ExcelExportResult {
    bool ok = false;
    std::string error;  // why it failed, for the user
};

ExcelExportResult WriteTextWorkbook(const std::string &path, const std::string &table,
                                    const std::vector<std::string> &columns,
                                    const std::vector<std::vector<std::string>> &rows);
