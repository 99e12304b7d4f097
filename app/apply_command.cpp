// The command line's "apply" command: option parsing and printing around the
// core's batch apply. Results go to stdout, failures and progress to stderr.

#include "app/apply_command.h"

#include "core/batch_apply.h"
#include "core/model/entries.h"
#include "core/sys/platform.h"
#include "core/sys/shown_text.h"
#include "core/versions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#ifndef TOLVEX_VERSION
#define TOLVEX_VERSION "0"
#endif

namespace tolvex {

namespace {

constexpr const char* COMMAND = "apply";
constexpr int BAD_USE = 2;

// One line: whatever it holds is shown as text (shown_text), so that a name
// from a folder or a data file cannot reach the terminal as a control
// sequence or a line of its own.
void print(std::FILE* to, std::string_view text)
{
    write_text(to, shown_text(text) + '\n');
}

// A text of several lines (a report), the same way line by line.
void print_lines(std::FILE* to, std::string_view text)
{
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        out += shown_text(text.substr(start, end == std::string_view::npos ? end : end - start));
        out += '\n';
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    write_text(to, out);
}

void print(std::FILE* to, const QString& text) { print(to, text.toStdString()); }

// "Reading 3/8 ComponentDefinitions_2.xml …" on one line that each file
// overwrites; only on a terminal, so scripts get clean output.
ReadProgress terminal_progress()
{
    if (!is_terminal(stderr))
        return {};
    return [](std::size_t number, std::size_t total, const std::string& path) {
        const std::string line = "\rReading " + std::to_string(number) + "/" + std::to_string(total) + " "
            + shown_text(base_name(path)) + " \u2026\x1b[K";
        write_text(stderr, line);
        std::fflush(stderr);
    };
}

void end_progress(const ReadProgress& progress)
{
    if (progress) {
        write_text(stderr, "\r\x1b[K");
        std::fflush(stderr);
    }
}

struct Options {
    QCommandLineOption src{"src", "Source folder with the ShipHulls*.xml and ComponentDefinitions*.xml files.", "DIR"};
    QCommandLineOption dst{"dst", "Target folder for the modified copies (created when missing).", "DIR"};
    QCommandLineOption settings{"settings",
                                "Settings file to start from: its folders and factors are the defaults, "
                                "its saved values are brought back.",
                                "FILE"};
    QCommandLineOption hull_factor{"hull-factor", "Factor for ship hulls, such as 1/6, 0.25 or 1,5 (default: the "
                                                  "settings file's, else 1/6).",
                                   "TEXT"};
    QCommandLineOption comp_factor{"comp-factor", "Factor for components (default: the settings file's, else 1/6).",
                                   "TEXT"};
    QCommandLineOption conflicts{"conflicts",
                                 "Saved values whose original changed: keep them, recalculate them, or stop "
                                 "and write nothing (default: stop).",
                                 "keep|recalculate|stop", "stop"};
    QCommandLineOption in_place{"in-place", "Allow the target folder to be the source folder: its files are "
                                            "replaced by the copies, which keep no comments."};
    QCommandLineOption dry_run{"dry-run", "Do everything but write; print the overview reports instead."};
    QCommandLineOption save_settings{"save-settings", "Write the resulting settings file here after the run.",
                                     "FILE"};

    void add_to(QCommandLineParser& parser) const
    {
        for (const QCommandLineOption* o :
             {&src, &dst, &settings, &hull_factor, &comp_factor, &conflicts, &in_place, &dry_run, &save_settings})
            parser.addOption(*o);
    }
};

// Arguments are taken byte for byte (Latin-1 gives every byte a character
// of its own and back), so that a path that is not UTF-8 text keeps its
// bytes. A text that is shown is read as UTF-8 again.
std::string bytes_of(const QString& argument) { return argument.toLatin1().toStdString(); }
QString shown(const QString& argument) { return QString::fromStdString(shown_text(bytes_of(argument))); }

int bad_use(const QString& message)
{
    print(stderr, message);
    print(stderr, std::string("Try 'tolvex-mod-tool apply --help'."));
    return BAD_USE;
}

// The request of the parsed options; an empty text in `error` when they fit.
BatchRequest request_of(const QCommandLineParser& parser, const Options& o, QString& error)
{
    BatchRequest request;
    const auto text = [&parser](const QCommandLineOption& option) { return bytes_of(parser.value(option)); };
    request.src_path = text(o.src);
    request.dst_path = text(o.dst);
    request.settings_path = text(o.settings);
    request.save_settings_path = text(o.save_settings);
    if (parser.isSet(o.hull_factor))
        request.hull_factor = text(o.hull_factor);
    if (parser.isSet(o.comp_factor))
        request.comp_factor = text(o.comp_factor);
    request.in_place = parser.isSet(o.in_place);
    request.dry_run = parser.isSet(o.dry_run);
    const QString policy = parser.value(o.conflicts);
    if (policy == "keep")
        request.conflicts = ConflictPolicy::Keep;
    else if (policy == "recalculate")
        request.conflicts = ConflictPolicy::Recalculate;
    else if (policy == "stop")
        request.conflicts = ConflictPolicy::Stop;
    else
        error = QStringLiteral("Invalid value for --conflicts: %1 (use keep, recalculate or stop).").arg(shown(policy));
    return request;
}

void print_result(const BatchResult& result, const BatchRequest& request)
{
    for (const std::string& line : result.file_problems)
        print(stderr, line);
    if (result.outcome == BatchResult::Outcome::BadInput) {
        print(stderr, result.error);
        return;
    }
    if (result.outcome == BatchResult::Outcome::Conflicts) {
        print(stderr, std::to_string(result.conflicts.size())
                          + " conflict(s) \u2013 the original value has changed since the settings were saved. "
                            "Nothing written; choose --conflicts keep or --conflicts recalculate.");
        for (const std::string& line : result.conflicts)
            print(stderr, line);
        return;
    }
    if (!result.save.busy.empty() || !result.save.stopped.empty()) {
        print(stderr, result.save.busy.empty() ? result.save.stopped : result.save.busy);
        return;
    }
    for (const std::string& line : result.save.failures)
        print(stderr, line);
    if (!result.settings_failure.empty())
        print(stderr, result.settings_failure);
    if (request.dry_run) {
        print_lines(stdout, result.hull_report);
        print(stdout, std::string_view());
        print_lines(stdout, result.comp_report);
        print(stdout, std::string_view());
    }
    print(stdout, batch_summary(result, request));
}

} // namespace

bool is_apply_command(int argc, char** argv)
{
    return argc >= 2 && std::strcmp(argv[1], COMMAND) == 0;
}

int run_apply_command(int argc, char** argv)
{
    const ConsoleOutput console;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tolvex-mod-tool");
    QCoreApplication::setApplicationVersion(TOLVEX_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Re-applies a mod without the window: reads the source folder, brings back the values of a "
        "settings file, computes the missing values with the factors and writes the modified files.");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const Options options;
    options.add_to(parser);

    // The command's own word is not an argument of it.
    const std::vector<std::string> arguments = argument_bytes(argc, argv);
    QStringList args;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (i != 1)
            args << QString::fromLatin1(arguments[i].data(), static_cast<qsizetype>(arguments[i].size()));
    if (!parser.parse(args))
        return bad_use(shown(parser.errorText()));
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(QStringLiteral(" [options]"), QStringLiteral(" apply [options]"));
        write_text(stdout, text.toStdString());
        return 0;
    }
    if (parser.isSet(version)) {
        write_text(stdout, version_text(TOLVEX_VERSION));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return bad_use(QStringLiteral("Unexpected argument: %1").arg(shown(parser.positionalArguments().first())));

    QString error;
    BatchRequest request = request_of(parser, options, error);
    if (!error.isEmpty())
        return bad_use(error);

    request.progress = terminal_progress();
    try {
        const BatchResult result = batch_apply(request);
        end_progress(request.progress);
        print_result(result, request);
        return exit_status(result);
    } catch (const std::bad_alloc&) {
        // Beyond what a data file or the save reports of itself (the list
        // of files, the reports, the settings file): the run stops.
        end_progress(request.progress);
        print(stderr, std::string("Not enough memory; the run stopped."));
        return 1;
    }
}

} // namespace tolvex
