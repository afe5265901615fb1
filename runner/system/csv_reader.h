// The text side of load_csv: a comma-separated text split into lines and
// fields. Line ends (CR and LF; a run of them is one line end, and those at
// the start count for nothing) and commas inside double quotes belong to the
// field, a doubled double quote inside them stands for one, and the quotes
// themselves are not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CsvTable {
    int32_t width = 0;   // the fields of the first line
    int32_t height = 0;  // the lines
    // Each line's fields, at most width of them: a line with more loses the
    // rest, a line with fewer leaves the remaining cells to the grid.
    std::vector<std::vector<std::string>> rows;
};

// Reads size bytes of text, or up to a zero byte; empty text has no lines.
CsvTable Support_ParseCSV(const char* text, size_t size);
