// Analysis of several files: every file reads through the analysis (on
// several threads, each with a parser reused from file to file) exactly as
// its bytes read alone, whatever the files before it did to the parser (one
// that is not well-formed, one nested deeper than a parser is reused for).
//
// The input is cut at NUL bytes into up to four documents (the fourth takes
// the rest, NUL bytes and all, so it can be UTF-16); even ones become ship
// hull files, odd ones component definition files. A document that
// starts with byte 0x01 and a count n stands for n * 8 nested elements
// followed by the rest of the document: up to 2,040 levels, on both sides
// of the depth (1,000) after which a reader's parser is replaced instead of
// reused. No seed holds one: left to the fuzzer to find, such documents
// stay a small part of the inputs. (Files of a million levels followed by
// others are a case of the analysis tests.)

#include "fuzz_check.h"

#include "core/data/analysis.h"
#include "core/data/readers.h"
#include "core/sys/platform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace tolvex;

namespace {

constexpr int MAX_FILES = 4;

std::string file_path(const std::string& folder, int i)
{
    return folder + (i % 2 ? "/ComponentDefinitions_" : "/ShipHulls_") + std::to_string(i) + ".xml";
}

// The files are written again for every input, not made anew: the folder
// and its files go when the fuzzer ends.
const std::string& folder()
{
    static const std::string path = [] {
        char name[] = "/tmp/tolvex-fuzz-analysis-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        return std::string(name);
    }();
    // Registered after `path` is made, so run before it goes.
    static const bool cleaned_at_exit = std::atexit([] {
        for (int i = 0; i < MAX_FILES; ++i)
            std::remove(file_path(path, i).c_str());
        std::remove(path.c_str());
    }) == 0;
    (void)cleaned_at_exit;
    return path;
}

// Not measured for coverage: each number of levels would count as news.
__attribute__((no_sanitize("coverage"))) std::string document(std::string_view piece)
{
    if (piece.size() < 2 || piece[0] != '\x01')
        return std::string(piece);
    const std::size_t levels = static_cast<unsigned char>(piece[1]) * std::size_t{8};
    std::string text = "<HullList>";
    text.reserve(levels * 7 + piece.size() + 32);
    for (std::size_t i = 0; i < levels; ++i)
        text += "<e>";
    for (std::size_t i = 0; i < levels; ++i)
        text += "</e>";
    text.append(piece.substr(2));
    return text + "</HullList>";
}

void write(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// One line per entry and per problem, in reading order.
std::vector<std::string> lines(const AnalysisResult& r)
{
    std::vector<std::string> out;
    for (const HullEntry& h : r.hulls)
        out.push_back(std::string(h.filename()) + "|" + h.label() + "|" + std::to_string(h.original));
    for (const ComponentEntry& c : r.comps) {
        const auto num = [](const std::optional<double>& v) {
            return !v ? std::string("-") : std::isnan(*v) ? std::string("nan") : std::to_string(*v);
        };
        out.push_back(std::string(c.filename()) + "|" + c.label() + "|" + num(c.x_orig) + "|" + num(c.y_orig));
    }
    for (const std::string& p : r.problems)
        out.push_back(p);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    DataFiles files;
    std::vector<std::string> hull_texts, comp_texts;
    std::size_t start = 0;
    for (int i = 0; i < MAX_FILES && start <= input.size(); ++i) {
        const std::size_t end = i + 1 < MAX_FILES ? std::min(input.find('\0', start), input.size()) : input.size();
        const std::string path = file_path(folder(), i);
        std::string text = document(input.substr(start, end - start));
        write(path, text);
        (i % 2 ? files.comp_files : files.hull_files).add(path);
        (i % 2 ? comp_texts : hull_texts).push_back(std::move(text));
        start = end + 1;
    }

    const AnalysisResult together = read_data_files(files);
    AnalysisResult alone;
    std::string problem;
    const auto tell = [&](const std::string& path) {
        if (!problem.empty())
            alone.problems.push_back(base_name(path) + ": " + problem);
    };
    for (std::size_t i = 0; i < hull_texts.size(); ++i) {
        for (HullEntry& h : parse_shiphull_bytes(files.hull_files[i], hull_texts[i], &problem))
            alone.hulls.push_back(std::move(h));
        tell(files.hull_files[i]);
    }
    for (std::size_t i = 0; i < comp_texts.size(); ++i) {
        for (ComponentEntry& c : parse_componentdef_bytes(files.comp_files[i], comp_texts[i], &problem))
            alone.comps.push_back(std::move(c));
        tell(files.comp_files[i]);
    }
    FUZZ_CHECK(lines(together) == lines(alone));
    return 0;
}
