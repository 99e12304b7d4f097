// Core benchmarks: reading a whole source folder, writing every file, and
// number text. The analysis is measured against expat parsing the same files
// without handlers (what xmlwf does), against xmlwf itself (time, memory and
// page faults), and against the save, in one run, over three shapes of
// generated folder and over folders of many small files.

#include "data_generator.h"

#include "core/data/analysis.h"
#include "core/data/readers.h"
#include "core/data/file_writer.h"
#include "core/model/numbers.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace tolvex;

namespace {

struct Entries {
    HullList hulls;
    ComponentList comps;
};

Entries read_folder(const bench::SourceFolder& folder)
{
    Entries out;
    for (const auto& f : folder.hull_files) {
        HullList part = parse_shiphull_file(f);
        out.hulls.insert(out.hulls.end(), std::make_move_iterator(part.begin()),
                         std::make_move_iterator(part.end()));
    }
    for (const auto& f : folder.comp_files) {
        ComponentList part = parse_componentdef_file(f);
        out.comps.insert(out.comps.end(), std::make_move_iterator(part.begin()),
                         std::make_move_iterator(part.end()));
    }
    return out;
}

void BM_ReadFolder(benchmark::State& state)
{
    const bench::SourceFolder& folder = bench::cached_source_folder(static_cast<int>(state.range(0)));
    std::size_t entries = 0;
    for (auto _ : state) {
        Entries e = read_folder(folder);
        entries = e.hulls.size() + e.comps.size();
        benchmark::DoNotOptimize(e);
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries));
    state.counters["entries"] = static_cast<double>(entries);
}

// New values for every entry, as after Preview.
template <typename Hulls, typename Comps>
void preview(Hulls& hulls, Comps& comps)
{
    for (auto& h : hulls)
        h.new_value = apply_display(h.original, 1.0 / 6.0);
    for (auto& c : comps) {
        if (c.x_orig)
            c.x_new = apply_body(*c.x_orig, 1.0 / 6.0);
        if (c.y_orig)
            c.y_new = apply_body(*c.y_orig, 1.0 / 6.0);
    }
}

void BM_SaveFiles(benchmark::State& state)
{
    const bench::SourceFolder& folder = bench::cached_source_folder(static_cast<int>(state.range(0)));
    Entries e = read_folder(folder);
    preview(e.hulls, e.comps);
    const std::string dst = folder.path + "_target";  // beside the source, removed with it

    for (auto _ : state) {
        const SaveResult r = save_files(e.hulls, e.comps, dst);
        if (r.saved != 8 || !r.failures.empty())
            state.SkipWithError("saving failed");
    }
    std::int64_t written = 0;
    for (const auto* files : {&folder.hull_files, &folder.comp_files})
        for (const auto& f : *files)
            written += QFileInfo(QDir(QString::fromStdString(dst)).filePath(
                                     QFileInfo(QString::fromStdString(f)).fileName()))
                           .size();
    state.SetBytesProcessed(state.iterations() * written);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(e.hulls.size() + e.comps.size()));
}

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What xmlwf does with a file: read it whole and let expat check it, with no
// handlers set.
bool expat_check(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes.resize(static_cast<std::size_t>(std::ftell(f)));
        std::rewind(f);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

double wall_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The `shape` argument: 0 typical, 1 dense, 2 mixed.
bench::Shape shape_of(const benchmark::State& state)
{
    switch (state.range(1)) {
    case 1:
        return bench::Shape::Dense;
    case 2:
        return bench::Shape::Mixed;
    default:
        return bench::Shape::Typical;
    }
}

const bench::SourceFolder& folder_of(const benchmark::State& state)
{
    return bench::cached_source_folder(static_cast<int>(state.range(0)), shape_of(state));
}

std::vector<std::string> all_files(const bench::SourceFolder& folder)
{
    std::vector<std::string> files = folder.hull_files;
    files.insert(files.end(), folder.comp_files.begin(), folder.comp_files.end());
    return files;
}

// The xmlwf program of expat, when it is installed.
const char* xmlwf_path()
{
    for (const char* p : {"/usr/bin/xmlwf", "/usr/local/bin/xmlwf"})
        if (access(p, X_OK) == 0)
            return p;
    return nullptr;
}

// What a run of xmlwf cost: wall time in seconds (negative when it failed)
// and the page faults it took.
struct XmlwfRun {
    double seconds = -1;
    long faults = 0;
};

// Runs xmlwf over all files of `folder` in one process, as a user would,
// from inside the folder (so that the names of 50,000 files fit on one
// command line).
XmlwfRun run_xmlwf(const bench::SourceFolder& folder)
{
    const char* xmlwf = xmlwf_path();
    std::vector<std::string> names;
    for (const std::string& f : all_files(folder))
        names.push_back(f.substr(f.rfind('/') + 1));
    std::vector<char*> argv{const_cast<char*>(xmlwf)};
    for (auto& n : names)
        argv.push_back(n.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.path.c_str());
    const double start = wall_seconds();
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, xmlwf, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return {};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double took = wall_seconds() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {took, usage.ru_minflt + usage.ru_majflt};
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), or -1.
long status_kb(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = -1;
    while (in >> key) {
        if (key == field) {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

long page_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// One analysis in a fresh process (see print_analysis_peak): the peak of its
// resident memory and of its address space above what the process held
// before it, in bytes, the page faults it took, and the resident memory
// above the base that its result keeps once the memory it gave back is
// returned to the system. Negative when the system cannot tell.
struct AnalysisPeak {
    double resident = -1;
    double address_space = -1;
    double faults = -1;
    double kept = -1;
};

AnalysisPeak analysis_peak_above_base(const bench::SourceFolder& folder)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char self[] = "/proc/self/exe";
    char flag[] = "--analysis-peak";
    std::string path = folder.path;
    char* argv[] = {self, flag, path.data(), nullptr};
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, self, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char text[128] = {};
    const ssize_t got = started ? read(fds[0], text, sizeof text - 1) : -1;
    close(fds[0]);
    int status = 0;
    if (started)
        waitpid(pid, &status, 0);
    AnalysisPeak peak;
    if (got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        std::sscanf(text, "%lf %lf %lf %lf", &peak.resident, &peak.address_space, &peak.faults, &peak.kept) != 4)
        return {};
    return peak;
}

// In a fresh process: one analysis of `folder`, kept until its peak is read;
// prints the peak resident memory and address space above the process'
// before it, the page faults of the analysis, and the resident memory above
// the base while the result is kept, after the allocator gave back to the
// system what is free (so that it counts what the result holds, not what
// the reading threads left in their heaps).
int print_analysis_peak(const std::string& folder)
{
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak so far becomes the memory now
    const long base = status_kb("VmRSS:");
    const long base_vm = status_kb("VmSize:");
    const long faults = page_faults();
    AnalysisResult result = read_data_files(*find_data_files(folder));
    const long took = page_faults() - faults;
    const long peak = status_kb("VmHWM:");
    const long peak_vm = status_kb("VmPeak:");
    malloc_trim(0);
    const long kept = status_kb("VmRSS:");
    benchmark::DoNotOptimize(result);
    if (base < 0 || peak < 0 || base_vm < 0 || peak_vm < 0 || kept < 0)
        return 1;
    std::printf("%.0f %.0f %ld %.0f\n", 1024.0 * static_cast<double>(peak - base),
                1024.0 * static_cast<double>(peak_vm - base_vm), took, 1024.0 * static_cast<double>(kept - base));
    return 0;
}

// The analysis of `folder` against xmlwf over the same files, in wall time
// and page faults, both in each iteration, and the peak memory of one
// analysis in a fresh process: "wall/xmlwf", "faults/xmlwf" (the faults of
// the fresh process' analysis against xmlwf's), "faults/kept" (its faults
// against the pages that its result keeps resident: 1 when every page
// touched is one that is kept), "memory/input" (peak resident memory above
// the base ÷ the files' size) and "vm/input" (the same for the address
// space).
struct VersusXmlwf {
    double xmlwf_wall = 0;
    double analysis_wall = 0;
    long xmlwf_faults = 0;

    void run_xmlwf_once(benchmark::State& state, const bench::SourceFolder& folder)
    {
        if (!xmlwf_path())
            return;
        const XmlwfRun run = run_xmlwf(folder);
        if (run.seconds < 0)
            state.SkipWithError("xmlwf failed");
        xmlwf_wall += run.seconds;
        xmlwf_faults = run.faults;
    }

    void report(benchmark::State& state, const bench::SourceFolder& folder) const
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["MB"] = static_cast<double>(folder.bytes) / 1e6;
        state.counters["wall_ms"] = 1000 * analysis_wall / n;
        if (xmlwf_path()) {
            state.counters["xmlwf_ms"] = 1000 * xmlwf_wall / n;
            state.counters["wall/xmlwf"] = xmlwf_wall > 0 ? analysis_wall / xmlwf_wall : 0;
        }
        const AnalysisPeak peak = analysis_peak_above_base(folder);
        if (peak.resident >= 0) {
            const auto bytes = static_cast<double>(folder.bytes);
            state.counters["memory/input"] = peak.resident / bytes;
            state.counters["vm/input"] = peak.address_space / bytes;
            state.counters["faults"] = peak.faults;
            if (xmlwf_faults > 0)
                state.counters["faults/xmlwf"] = peak.faults / static_cast<double>(xmlwf_faults);
            if (peak.kept > 0)
                state.counters["faults/kept"] = peak.faults / (peak.kept / static_cast<double>(sysconf(_SC_PAGESIZE)));
        }
    }
};

// Each iteration runs, one after the other, expat alone over the files,
// xmlwf over them (when installed), the analysis (listing and reading the
// folder), Preview and the save of every file. Expat, analysis and save are
// timed in processor time (all threads), xmlwf and the analysis also in wall
// time. The reported time is the analysis' processor time; "analysis/expat",
// "analysis/save" and "wall/xmlwf" are the ratios of the sums; the memory
// and page faults of one analysis come as in VersusXmlwf.
void BM_AnalysisVersusExpat(benchmark::State& state)
{
    const bench::SourceFolder& folder = folder_of(state);
    const std::vector<std::string> files = all_files(folder);
    const std::string dst = folder.path + "_target";  // beside the source, removed with it
    VersusXmlwf versus;
    double expat = 0, analysis = 0, save = 0;
    for (auto _ : state) {
        double start = cpu_seconds();
        for (const auto& f : files)
            if (!expat_check(f))
                state.SkipWithError("expat refused a file");
        expat += cpu_seconds() - start;

        versus.run_xmlwf_once(state, folder);

        start = cpu_seconds();
        const double wall_start = wall_seconds();
        AnalysisResult result = read_data_files(*find_data_files(folder.path));
        versus.analysis_wall += wall_seconds() - wall_start;
        const double read = cpu_seconds() - start;
        analysis += read;
        state.SetIterationTime(read);

        preview(result.hulls, result.comps);
        start = cpu_seconds();
        const SaveResult saved = save_files(result.hulls, result.comps, dst);
        save += cpu_seconds() - start;
        if (saved.saved != 8 || !saved.failures.empty())
            state.SkipWithError("saving failed");
    }
    const double n = static_cast<double>(state.iterations());
    const double mb = static_cast<double>(folder.bytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * folder.bytes);
    state.SetLabel(bench::shape_name(shape_of(state)));
    state.counters["expat_ms"] = 1000 * expat / n;
    state.counters["save_ms"] = 1000 * save / n;
    state.counters["analysis/expat"] = expat > 0 ? analysis / expat : 0;
    state.counters["analysis/save"] = save > 0 ? analysis / save : 0;
    state.counters["analysis_MB/s"] = analysis > 0 ? mb * n / analysis : 0;
    state.counters["expat_MB/s"] = expat > 0 ? mb * n / expat : 0;
    versus.report(state, folder);
}

// A folder of many small files of one entry each, as mod folders are:
// the analysis against xmlwf in wall time, memory and page faults.
void BM_ManyFilesVersusXmlwf(benchmark::State& state)
{
    const bench::SourceFolder& folder = bench::cached_many_files_folder(static_cast<int>(state.range(0)));
    VersusXmlwf versus;
    for (auto _ : state) {
        versus.run_xmlwf_once(state, folder);
        const double wall_start = wall_seconds();
        AnalysisResult result = read_data_files(*find_data_files(folder.path));
        const double took = wall_seconds() - wall_start;
        versus.analysis_wall += took;
        state.SetIterationTime(took);
        if (result.hulls.size() + result.comps.size() != folder.hull_files.size() + folder.comp_files.size())
            state.SkipWithError("entries missing");
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes);
    versus.report(state, folder);
}

void BM_NumberTextDoubles(benchmark::State& state)
{
    // Values as the tool writes them: two-place results and arbitrary doubles.
    std::mt19937_64 gen(7);
    std::uniform_int_distribution<int> hundredths(-100000, 100000);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    std::vector<double> values(1'000'000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i % 2 ? round2(hundredths(gen) / 100.0) : any(gen);

    for (auto _ : state) {
        for (double v : values)
            benchmark::DoNotOptimize(number_text(v));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

} // namespace

BENCHMARK(BM_ReadFolder)->Arg(10'000)->Arg(100'000)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFiles)->Arg(10'000)->Arg(100'000)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisVersusExpat)
    ->ArgNames({"entries", "shape"})
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({100'000, 2})
    ->UseManualTime()
    ->MinWarmUpTime(1.0)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyFilesVersusXmlwf)
    ->ArgNames({"files"})
    ->Arg(8'000)
    ->Arg(50'000)
    ->UseManualTime()
    ->MinWarmUpTime(1.0)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberTextDoubles)->Unit(benchmark::kMillisecond);

// "--analysis-peak FOLDER" measures one analysis's memory (see
// analysis_peak_above_base); anything else runs the benchmarks.
int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--analysis-peak")
        return print_analysis_peak(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
