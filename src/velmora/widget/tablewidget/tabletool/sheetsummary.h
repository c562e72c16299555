#pragma once
// Summaries of a sheet's values as Markdown for the analysis log: the descriptive
// statistics of a values frame (pandas' describe with its defaults) and pipe tables
// in the layout of pandas' to_markdown (row labels left, numbers aligned on their
// decimal point, texts left; numbers in Python's "g" form).
#include "frame/dataframe.h"

#include <QString>

#include <vector>

namespace velmora {

// A table of cells under column labels, each row under its label.
struct LabelledTable {
    std::vector<frame::Scalar> columns;
    std::vector<QString> rowlabels;
    std::vector<std::vector<frame::Scalar>> rows;
};

// describe(): with numeric columns (float, int; not bool) the rows count, mean, std
// (divisor n - 1), min, 25%, 50%, 75% and max of each, missing cells left out;
// without any, count, unique, top and freq of every column, and first and last where
// a date column holds a date (missing for the other columns). ValueError "Cannot
// describe a DataFrame without columns".
LabelledTable describe(const frame::DataFrame &df);

// The pipe table of to_markdown().
QString toMarkdown(const LabelledTable &table);

} // namespace velmora
