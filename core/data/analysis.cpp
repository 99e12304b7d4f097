#include "core/data/analysis.h"

#include "core/data/readers.h"

#include "core/sys/large_pages.h"
#include "core/model/numbers.h"
#include "core/sys/platform.h"
#include "core/sys/source_file.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

namespace tolvex {

namespace {

constexpr std::string_view HULL_PREFIX = "ShipHulls";
constexpr std::string_view COMP_PREFIX = "ComponentDefinitions";
constexpr std::string_view XML_SUFFIX = ".xml";

// "{prefix}*.xml", letter case counting where the file system counts it;
// the star may stand for nothing.
bool name_matches(std::string_view name, std::string_view prefix)
{
    return name.size() >= prefix.size() + XML_SUFFIX.size()
        && name_part_matches(name.substr(0, prefix.size()), prefix)
        && name_part_matches(name.substr(name.size() - XML_SUFFIX.size()), XML_SUFFIX);
}

bool ends_with_separator(std::string_view folder)
{
    if (folder.empty())
        return false;
    return is_path_separator(folder.back());
}

// Moves the entries of `from` to the end of `to`, leaving `from` empty with
// its room (or with none, when `to` took its place). When `to` must grow,
// it makes room for `expected` entries (what the files of its kind are
// likely to give in all), and for half again its size at least, so that
// entries are moved again only a few times; short of memory, for what
// arrived and no more.
template <typename List>
void append_moved(List& to, List& from, std::size_t expected)
{
    const std::size_t needed = to.size() + from.size();
    if (to.empty() && from.capacity() >= expected) {
        to.swap(from);
    } else {
        if (needed > to.capacity()) {
            try {
                to.reserve(std::max({needed, to.capacity() + to.capacity() / 2, expected}));
            } catch (const std::bad_alloc&) {
                to.reserve(needed);
            }
            use_large_pages_if_large(to);
        }
        to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    }
    from.clear();
}

// How many entries the files of one kind are likely to give in all, from
// those that the files read so far gave for their size.
class ExpectedEntries {
public:
    void add_size(std::uintmax_t bytes) { all_ += bytes; }
    // The entries a file of `bytes` bytes gave, and what all files of the
    // kind may then give together.
    std::size_t after(std::uintmax_t bytes, std::size_t entries)
    {
        read_ += bytes;
        entries_ += entries;
        if (read_ == 0 || entries_ == 0)
            return entries_;
        return static_cast<std::size_t>(static_cast<double>(entries_) * static_cast<double>(all_)
                                        / static_cast<double>(read_));
    }

private:
    std::uintmax_t all_ = 0;   // bytes of all files
    std::uintmax_t read_ = 0;  // bytes of the files read
    std::size_t entries_ = 0;  // entries they gave
};

} // namespace

std::optional<DataFiles> find_data_files(std::string_view src_path, std::string* reason)
{
    if (reason)
        reason->clear();
    const std::string folder(trim(src_path));
    if (folder.empty())
        return std::nullopt;
    if (!is_folder(folder))
        return std::nullopt;
    // Names are listed by their bytes: a name that is not UTF-8 text is read
    // and written under its own name. Every kind of entry counts: a
    // subfolder or a dangling link with a matching name is listed like a
    // file (and later gives no entries). Each name is taken as it is
    // listed: a folder may hold thousands of files, and names kept until
    // the end of the listing would leave as much memory behind, unused.
    const std::string base = ends_with_separator(folder) ? folder : folder + '/';
    DataFiles files{PathList(base), PathList(base)};
    std::string why;
    const bool listed = list_folder_entries(folder, why, [&](std::string_view name) {
        if (name_matches(name, HULL_PREFIX))
            files.hull_files.add(name);
        else if (name_matches(name, COMP_PREFIX))
            files.comp_files.add(name);
    });
    if (!listed) {
        if (reason)
            *reason = folder + ": " + why;
        return std::nullopt;
    }
    files.hull_files.sort();
    files.comp_files.sort();
    return files;
}

namespace {

// A file that memory ran out for on its reading thread, even for the reason.
// Held as a mark, not as the exception: exceptions thrown for want of
// memory live in a small reserve of the C++ library, which many files held
// ahead of the merge would use up.
struct OutOfMemory {};

// What one file gave: its entries (of the kind of its list), that memory ran
// out for it, or anything else the readers threw; and why it gave none, or
// not all of its text, when it says so. A folder may hold thousands of
// files: the slot is small, and the few problems are kept apart.
struct FileRead {
    std::variant<HullList, ComponentList, OutOfMemory, std::exception_ptr> got;
    std::unique_ptr<std::string> problem;  // null when there is none
};

// The room of the entry lists whose entries were merged, handed on to a
// later file of the same kind, which writes its entries there: into pages
// that were touched already, not into fresh ones (the list of a 4 MB file's
// entries takes a few megabytes). Room is kept only while a file of its kind
// is still being read or to be read; the rest is given back at once.
class ListRoom {
public:
    ListRoom(std::size_t hull_files, std::size_t comp_files) : unread_{hull_files, comp_files} {}

    // Room for the entries of a file of the kind of `List`; empty when none is kept.
    template <typename List>
    List take()
    {
        const std::lock_guard lock(mutex_);
        std::vector<List>& pool = pool_of<List>();
        if (pool.empty())
            return {};
        List room = std::move(pool.back());
        pool.pop_back();
        return room;
    }
    // A file of the kind of `List` was read (or failed).
    template <typename List>
    void read() noexcept
    {
        std::vector<List> left;  // given back outside the lock
        const std::lock_guard lock(mutex_);
        if (--unread_[kind<List>()] == 0)
            left.swap(pool_of<List>());
    }
    // The room of a list whose entries were taken. Never throws: room that
    // cannot be kept stays with the caller.
    template <typename List>
    void give(List& list) noexcept
    {
        if (list.capacity() == 0)
            return;
        list.clear();
        const std::lock_guard lock(mutex_);
        if (unread_[kind<List>()] == 0)
            return;
        try {
            pool_of<List>().push_back(std::move(list));
        } catch (const std::bad_alloc&) {
        }
    }

private:
    template <typename List>
    static constexpr std::size_t kind()
    {
        return std::is_same_v<List, HullList> ? 0 : 1;
    }
    template <typename List>
    std::vector<List>& pool_of()
    {
        if constexpr (std::is_same_v<List, HullList>)
            return hulls_;
        else
            return comps_;
    }

    std::mutex mutex_;
    std::size_t unread_[2];  // files of each kind not read yet
    std::vector<HullList> hulls_;
    std::vector<ComponentList> comps_;
};

// The files of an analysis read on several threads, each with its own
// parser; every file is read exactly as it would be alone, and its result
// kept in its own slot, so that the order of reading does not matter. The
// slots come in blocks, each made as its first file is started and given
// back once its last file was taken: a folder of many small files keeps
// only the slots of the files between those taken and those being read.
//
// Each file being read holds its whole text, so the files in flight are
// bounded by their size, not only by the number of cores: a file is started
// while fewer than two are being read, or while those being read and it
// come to at most a third of all files' size. So two cores always read at
// once, and more cores read many small files at once, but not more than two
// of eight files of similar size: they would hold more texts for little
// gain in time.
class ParallelReading {
public:
    ParallelReading(const DataFiles& files, const ReadingProbe& probe)
        : files_(files)
        , probe_(probe)
        , sizes_(files.hull_files.size() + files.comp_files.size())
        , slots_((sizes_.size() + SLOT_BLOCK - 1) / SLOT_BLOCK)
        , no_room_(sizes_.size())
        , lists_(files.hull_files.size(), files.comp_files.size())
    {
        for (std::size_t i = 0; i < total(); ++i) {
            sizes_[i] = file_stamp(path(i)).size;
            largest_ = std::max(largest_, sizes_[i]);
            kind_bytes_[i < files_.hull_files.size() ? 0 : 1] += sizes_[i];
        }
        if (total() > 0)
            folder_ = resolved_folder_of(path(0));
    }

    std::size_t total() const { return sizes_.size(); }
    ListRoom& lists() { return lists_; }
    // A file's size as listed before reading; 0 for what is no regular file.
    std::uintmax_t size(std::size_t i) const { return sizes_[i]; }
    std::string path(std::size_t i) const
    {
        const std::size_t hulls = files_.hull_files.size();
        return i < hulls ? files_.hull_files[i] : files_.comp_files[i - hulls];
    }
    // Reads every file; `progress` is told of each in file order on the
    // calling thread, before the file's result is waited for, and `take`
    // is handed each file's result in file order on the calling thread, as
    // soon as it is there.
    template <typename Take>
    void run(const ReadProgress& progress, Take take)
    {
        std::vector<std::thread> workers;
        const unsigned cores = probe_.cores ? probe_.cores : std::thread::hardware_concurrency();
        std::size_t wanted = std::min<std::size_t>(std::max(1u, cores), total());
        if (wanted > 1)
            wanted = std::min(wanted, plan_texts_in_flight());
        if (wanted > 1) {
            done_.assign(total(), false);
            try {
                while (workers.size() < wanted)
                    workers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // Fewer threads than cores: those that started read every file.
            } catch (const std::bad_alloc&) {
                // No memory for one more thread's record, nor for the list of
                // them: the same, and never a started thread left unjoined.
            }
        }
        if (workers.empty()) {
            XmlBufferParser parser;
            parser.expect(static_cast<std::size_t>(std::min<std::uintmax_t>(largest_, MAX_DATA_FILE_SIZE)));
            for (std::size_t i = 0; i < total(); ++i) {
                if (progress)
                    progress(i + 1, total(), path(i));
                FileRead* slot = start_slot(i);
                read_file(i, parser, slot);
                hand_over(i, slot != nullptr, take);
            }
            return;
        }
        // The workers end before the slots go, even when `progress` throws:
        // they take no further file then.
        struct Join {
            ParallelReading& reading;
            std::vector<std::thread>& workers;
            ~Join()
            {
                if (std::uncaught_exceptions()) {
                    const std::lock_guard lock(reading.mutex_);
                    reading.next_ = reading.total();
                }
                reading.room_.notify_all();
                for (std::thread& t : workers)
                    t.join();
            }
        } join{*this, workers};
        std::uintmax_t taken = 0;  // bytes of the files taken
        for (std::size_t i = 0; i < total(); ++i) {
            if (progress)
                progress(i + 1, total(), path(i));
            bool room = false;
            {
                std::unique_lock lock(mutex_);
                if (!done_[i]) {
                    waiting_for_ = i;
                    waiting_bytes_ = taken;
                    finished_.wait(lock, [&] { return bool(done_[i]); });
                }
                room = !no_room_[i];
            }
            hand_over(i, room, take);
            taken += sizes_[i];
        }
    }

private:
    static constexpr std::uintmax_t IN_FLIGHT_SHARE = 3;
    static constexpr std::size_t ALWAYS_IN_FLIGHT = 2;
    // The calling thread, waiting for a file, is woken once that file and
    // those after it that are read come to this many files or bytes, or no
    // file is left to start: woken for each small file, it would switch
    // places with a reader thousands of times.
    static constexpr std::size_t WAKE_FILES = 64;
    static constexpr std::uintmax_t WAKE_BYTES = std::uintmax_t{1} << 20;
    static constexpr std::size_t SLOT_BLOCK = 64;  // files

    // The slot of a file about to be started (in file order), its block
    // made when it is not there yet; null, and the file marked, when there
    // is no room for the block. Under mutex_ while threads read.
    FileRead* start_slot(std::size_t i)
    {
        std::unique_ptr<FileRead[]>& block = slots_[i / SLOT_BLOCK];
        if (!block) {
            const std::size_t first = i - i % SLOT_BLOCK;
            block.reset(new (std::nothrow) FileRead[std::min(SLOT_BLOCK, total() - first)]);
            if (!block) {
                no_room_[i] = true;
                return nullptr;
            }
        }
        return &block[i % SLOT_BLOCK];
    }

    // Hands a file's result to `take` (a file that had no room for its
    // slot as one that memory ran out for), and gives its block back when
    // it was the block's last file.
    template <typename Take>
    void hand_over(std::size_t i, bool room, Take& take)
    {
        if (room) {
            take(i, slots_[i / SLOT_BLOCK][i % SLOT_BLOCK]);
        } else {
            FileRead unread{OutOfMemory{}, nullptr};
            take(i, unread);
        }
        if ((i + 1) % SLOT_BLOCK == 0 || i + 1 == total())
            slots_[i / SLOT_BLOCK].reset();
    }

    // Sets the bound of the texts in flight; the most files that can be
    // read at once under it (at least two). No more threads than that are
    // started: each would keep memory of its own.
    std::size_t plan_texts_in_flight()
    {
        std::uintmax_t all = 0;
        for (const std::uintmax_t size : sizes_)
            all += size;
        budget_ = all / IN_FLIGHT_SHARE;
        std::vector<std::uintmax_t> smallest = sizes_;
        std::sort(smallest.begin(), smallest.end());
        std::size_t fit = 0;
        for (std::uintmax_t sum = 0; fit < smallest.size() && sum + smallest[fit] <= budget_; ++fit)
            sum += smallest[fit];
        return std::max(fit, ALWAYS_IN_FLIGHT);
    }

    void work()
    {
        XmlBufferParser parser;  // one buffer for every file this thread reads
        parser.expect(static_cast<std::size_t>(std::min<std::uintmax_t>(largest_, MAX_DATA_FILE_SIZE)));
        for (;;) {
            std::size_t i = 0;
            FileRead* slot = nullptr;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] {
                    return next_ >= total() || reading_ < ALWAYS_IN_FLIGHT || in_flight_ + sizes_[next_] <= budget_;
                });
                if (next_ >= total()) {
                    lock.unlock();
                    finished_.notify_one();  // nothing more to read: no file is held back
                    return;
                }
                i = next_++;
                in_flight_ += sizes_[i];
                ++reading_;
                slot = start_slot(i);
            }
            read_file(i, parser, slot);
            bool wake = false;
            {
                const std::lock_guard lock(mutex_);
                done_[i] = true;
                in_flight_ -= sizes_[i];
                --reading_;
                while (ready_ < total() && done_[ready_])
                    ready_bytes_ += sizes_[ready_++];
                wake = ready_ > waiting_for_
                    && (ready_ - waiting_for_ >= WAKE_FILES || ready_bytes_ - waiting_bytes_ >= WAKE_BYTES
                        || next_ >= total());
            }
            if (wake)
                finished_.notify_one();
            room_.notify_all();
        }
    }

    // The room for the `n` entries of file i. The first file of a kind gets
    // room for what all files of the kind are likely to give (as the merge
    // reckons it, see ExpectedEntries, and an eighth more), so that its list
    // becomes the merged list instead of being moved there; the others get
    // the room of lists already merged, when there is any.
    template <typename List>
    List room(std::size_t i, std::size_t n)
    {
        const bool hulls = std::is_same_v<List, HullList>;
        if (n > 0 && sizes_[i] > 0 && i == (hulls ? 0 : files_.hull_files.size())) {
            const double all = static_cast<double>(n) * static_cast<double>(kind_bytes_[hulls ? 0 : 1])
                / static_cast<double>(sizes_[i]);
            List whole;
            if (all * 1.125 < static_cast<double>(whole.max_size() / 2)) {
                const auto expected = static_cast<std::size_t>(all);
                try {
                    whole.reserve(expected + expected / 8);
                    return whole;
                } catch (const std::bad_alloc&) {
                    // Room for this file's entries alone, as for the others.
                }
            }
        }
        return lists_.take<List>();
    }

    // Reads a file into its slot; a file without one is not read.
    void read_file(std::size_t i, XmlBufferParser& parser, FileRead* slot)
    {
        if (probe_.watch)
            probe_.watch(i, true);
        if (slot)
            read_into(i, parser, *slot);
        if (i < files_.hull_files.size())
            lists_.read<HullList>();
        else
            lists_.read<ComponentList>();
        if (probe_.watch)
            probe_.watch(i, false);
    }

    void read_into(std::size_t i, XmlBufferParser& parser, FileRead& r)
    {
        try {
            std::string problem;
            if (i < files_.hull_files.size())
                r.got = parse_shiphull_file(path(i), &problem, &parser, &folder_,
                                            [&](std::size_t n) { return room<HullList>(i, n); });
            else
                r.got = parse_componentdef_file(path(i), &problem, &parser, &folder_,
                                                [&](std::size_t n) { return room<ComponentList>(i, n); });
            if (!problem.empty())
                r.problem = std::make_unique<std::string>(std::move(problem));
        } catch (const std::bad_alloc&) {
            r.got = OutOfMemory{};
        } catch (...) {
            r.got = std::current_exception();
        }
    }

    const DataFiles& files_;
    const ReadingProbe& probe_;
    std::vector<std::uintmax_t> sizes_;  // as listed before reading; 0 for what is no regular file
    std::vector<std::unique_ptr<FileRead[]>> slots_;  // blocks of SLOT_BLOCK files; null before and after use
    std::vector<bool> no_room_;  // files that had no room for their slot; guarded by mutex_ while threads read
    std::uintmax_t largest_ = 0;         // the largest of them
    std::uintmax_t kind_bytes_[2] = {};  // the size of the ship hull files, of the component files
    ResolvedFolder folder_;              // the files' folder (one for all), resolved
    ListRoom lists_;
    std::mutex mutex_;
    std::condition_variable finished_;  // a file was read
    std::condition_variable room_;      // a file may be started
    // Guarded by mutex_:
    std::vector<bool> done_;
    std::size_t next_ = 0;             // the next file to start
    std::size_t reading_ = 0;          // files being read
    std::uintmax_t in_flight_ = 0;     // their size
    std::size_t ready_ = 0;            // files 0 .. ready_ - 1 are read
    std::uintmax_t ready_bytes_ = 0;   // their size
    std::size_t waiting_for_ = 0;      // the file the calling thread waits for (or last waited for)
    std::uintmax_t waiting_bytes_ = 0; // the size of the files before it
    std::uintmax_t budget_ = 0;
};

} // namespace

AnalysisResult read_data_files(const DataFiles& files, const ReadProgress& progress, const ReadingProbe& probe)
{
    AnalysisResult result;
    result.hull_file_count = files.hull_files.size();
    result.comp_file_count = files.comp_files.size();
    ParallelReading reading(files, probe);
    ExpectedEntries hulls, comps;
    for (std::size_t i = 0; i < reading.total(); ++i)
        (i < result.hull_file_count ? hulls : comps).add_size(reading.size(i));
    // Merged in file order, as a reading one file after the other gives them,
    // while later files are still being read.
    reading.run(progress, [&](std::size_t i, FileRead& r) {
        if (const auto* failure = std::get_if<std::exception_ptr>(&r.got))
            std::rethrow_exception(*failure);  // not for want of memory: the reading ends
        std::string_view problem = r.problem ? std::string_view(*r.problem) : std::string_view();
        try {
            if (auto* list = std::get_if<HullList>(&r.got)) {
                append_moved(result.hulls, *list, hulls.after(reading.size(i), list->size()));
                reading.lists().give(*list);
            } else if (auto* list = std::get_if<ComponentList>(&r.got)) {
                append_moved(result.comps, *list, comps.after(reading.size(i), list->size()));
                reading.lists().give(*list);
            } else
                problem = NOT_ENOUGH_MEMORY;
        } catch (const std::bad_alloc&) {
            // No room for this file's entries beside the others'.
            problem = NOT_ENOUGH_MEMORY;
        }
        // Memory ran out for this file, on its reading thread or here: it
        // is left unread. What it took is given back either way.
        r.got = OutOfMemory{};
        if (!problem.empty())
            result.problems.push_back(base_name(reading.path(i)) + ": " + std::string(problem));
        r.problem.reset();
    });
    return result;
}

std::string analysis_status(const AnalysisResult& result)
{
    return "Analysis: " + std::to_string(result.hull_file_count) + " ShipHull files ("
        + std::to_string(result.hulls.size()) + " entries)  ·  " + std::to_string(result.comp_file_count)
        + " ComponentDef files (" + std::to_string(result.comps.size()) + " entries)";
}

} // namespace tolvex
