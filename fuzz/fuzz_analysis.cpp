// Analysis of several files through one reader: every file reads as if it
// were the only one, whatever the files before it did to the parser (one
// that is not well-formed, one nested half a million levels deep).
//
// The input is cut at NUL bytes into up to four documents; even ones become
// ship hull files, odd ones component definition files. A document that
// starts with byte 0x01 and a count n stands for n * 2048 nested elements
// followed by the rest of the document (up to 522,240 levels: the parser
// library, reset after half a million levels, failed the next document).

#include "fuzz_check.h"

#include "core/analysis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace tolvex;

namespace {

const std::string& folder()
{
    static const std::string path = [] {
        char name[] = "/tmp/tolvex-fuzz-analysis-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        return std::string(name);
    }();
    return path;
}

std::string document(std::string_view piece)
{
    if (piece.size() < 2 || piece[0] != '\x01')
        return std::string(piece);
    const std::size_t levels = static_cast<unsigned char>(piece[1]) * std::size_t{2048};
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
        out.push_back(h.filename + "|" + h.label() + "|" + std::to_string(h.original));
    for (const ComponentEntry& c : r.comps) {
        const auto num = [](const std::optional<double>& v) {
            return !v ? std::string("-") : std::isnan(*v) ? std::string("nan") : std::to_string(*v);
        };
        out.push_back(c.filename + "|" + c.label() + "|" + num(c.x_orig) + "|" + num(c.y_orig));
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
    std::size_t start = 0;
    for (int i = 0; i < 4 && start <= input.size(); ++i) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        const std::string path = folder() + (i % 2 ? "/ComponentDefinitions_" : "/ShipHulls_") + std::to_string(i) + ".xml";
        write(path, document(input.substr(start, end - start)));
        (i % 2 ? files.comp_files : files.hull_files).push_back(path);
        start = end + 1;
    }

    const AnalysisResult together = read_data_files(files);
    AnalysisResult alone;
    for (const auto* list : {&files.hull_files, &files.comp_files}) {
        for (const std::string& path : *list) {
            DataFiles one;
            (list == &files.hull_files ? one.hull_files : one.comp_files).push_back(path);
            AnalysisResult r = read_data_files(one);
            for (auto& h : r.hulls)
                alone.hulls.push_back(std::move(h));
            for (auto& c : r.comps)
                alone.comps.push_back(std::move(c));
            for (auto& p : r.problems)
                alone.problems.push_back(std::move(p));
        }
    }
    FUZZ_CHECK(lines(together) == lines(alone));
    for (const auto* list : {&files.hull_files, &files.comp_files})
        for (const std::string& path : *list)
            std::remove(path.c_str());
    return 0;
}
