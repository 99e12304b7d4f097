// Entry records: their status names and labels.

#include "core/model/entries.h"

namespace tolvex {

const char* status_name(EntryStatus s)
{
    switch (s) {
    case EntryStatus::New:
        return "new";
    case EntryStatus::Normal:
        return "normal";
    case EntryStatus::Conflict:
        return "conflict";
    }
    return "new";
}

const std::string& EntryOfFile::filepath() const
{
    static const std::string none;
    return file ? file->path() : none;
}

namespace {

// Appends `fname` with every "ComponentDefinitions_" shortened.
void append_shortened(std::string& out, std::string_view fname)
{
    constexpr std::string_view from = "ComponentDefinitions_";
    constexpr std::string_view to = "Comp.Def._";
    std::size_t pos = 0;
    for (std::size_t hit = fname.find(from); hit != std::string_view::npos;
         hit = fname.find(from, pos)) {
        out.append(fname.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(fname.substr(pos));
}

} // namespace

std::string shorten_filename(std::string_view fname)
{
    std::string out;
    out.reserve(fname.size());
    append_shortened(out, fname);
    return out;
}

namespace {

// Made for every row a search reads: one allocation (the shortened name
// is never longer than the name).
std::string entry_label(std::string_view filename, std::string_view shown)
{
    std::string out;
    out.reserve(filename.size() + 3 + shown.size());
    append_shortened(out, filename);
    out += " / ";
    out += shown;
    return out;
}

} // namespace

std::string HullEntry::label() const
{
    return entry_label(filename(), label_extra);
}

std::string ComponentEntry::label() const
{
    return entry_label(filename(), component_name);
}

std::string txte(XmlElement elem)
{
    return elem ? std::string(trim(elem.text())) : std::string();
}

} // namespace tolvex
