#pragma once
// The worksheets of a workbook made into frames, for the spreadsheet fuzz targets.
#include "tabular/excel.h"

#include <algorithm>
#include <cstddef>
#include <exception>

namespace velmora::fuzz {

// A worksheet's frame holds a cell for every row and column up to its last cell, as
// read_excel makes it: a file of a few kB whose one cell lies in row 60000 makes a frame
// of hundreds of thousands of empty cells, a tenth of a second under the address
// sanitizer (the frame library also takes its threads to them). The fuzzer, drawn to
// such inputs by the higher counts of the loops over rows, fills its corpus with them,
// and the repeatable run takes minutes instead of seconds. Every input's records and
// cells are still read; frames are made of the sheets of up to kFramedCells cells,
// which run the same code, on one thread.
inline constexpr std::size_t kFramedCells = 8192;

inline void frameSheets(const tabular::Workbook &book)
{
    for (int i = 0; i < book.sheetNames().size(); ++i) {
        try {
            tabular::CellRows rows = book.sheet(i);
            std::size_t width = 0;
            for (const auto &row : rows)
                width = std::max(width, row.size());
            if (rows.size() * width <= kFramedCells)
                tabular::sheetFrame(std::move(rows));
        } catch (const std::exception &) {
        }
    }
}

} // namespace velmora::fuzz
