#pragma once
// Progress of work over many data files (reading them, writing them): told
// before each file, in file order, on the thread that asked for the work
// (the reading itself runs on several threads).

#include <cstddef>
#include <functional>
#include <string>

namespace tolvex {

// `number` counts from 1 to `total`, the number of files of the whole run;
// `path` is the file's path as listed.
using FileProgress = std::function<void(std::size_t number, std::size_t total, const std::string& path)>;

// "Reading {number} of {total}: {file name}"
std::string reading_progress_text(std::size_t number, std::size_t total, const std::string& path);
// "Writing {number} of {total}: {file name}"
std::string writing_progress_text(std::size_t number, std::size_t total, const std::string& path);

} // namespace tolvex
