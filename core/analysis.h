#pragma once
// Listing and reading the data files of a source folder.

#include "core/entries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

struct DataFiles {
    std::vector<std::string> hull_files;  // full paths, sorted by code point
    std::vector<std::string> comp_files;
};

// Nothing when the trimmed path is empty or names no existing folder.
std::optional<DataFiles> find_data_files(std::string_view src_path);

struct AnalysisResult {
    HullList hulls;
    ComponentList comps;
    std::size_t hull_file_count = 0;
    std::size_t comp_file_count = 0;
};
AnalysisResult read_data_files(const DataFiles& files);

// "Analysis: {n} ShipHull files ({m} entries)  ·  {k} ComponentDef files ({l} entries)"
std::string analysis_status(const AnalysisResult& result);

} // namespace tolvex
