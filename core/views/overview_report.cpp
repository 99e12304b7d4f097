#include "core/views/overview_report.h"

#include "core/sys/large_pages.h"
#include "core/model/numbers.h"
#include "core/xml/utf8.h"

#include <array>
#include <bit>
#include <cstdint>
#include <future>
#include <system_error>
#include <memory>

namespace tolvex {

namespace {

// Shown in place of a BodyScaling value the file does not have.
constexpr std::string_view ABSENT_VALUE = "–";

// Widths count characters (code points), not bytes. A text longer than its
// field is written whole.
void append_left(std::string& out, std::string_view text, std::size_t width)
{
    out += text;
    const std::size_t len = utf8_length(text);
    if (len < width)
        out.append(width - len, ' ');
}

void append_right(std::string& out, std::string_view text, std::size_t width)
{
    const std::size_t len = utf8_length(text);
    if (len < width)
        out.append(width - len, ' ');
    out += text;
}

// Number texts of the decimal values met so far. Scales repeat a lot (a file
// holds few distinct values), and writing a double as its shortest text is
// the costly step of the component report; a small direct-mapped table keeps
// the report fast for large lists.
class DecimalTexts {
public:
    std::string_view text(const std::optional<double>& v)
    {
        if (!v)
            return ABSENT_VALUE;
        const auto bits = std::bit_cast<std::uint64_t>(*v);
        Slot& slot = slots_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - SLOT_BITS)];
        if (!slot.used || slot.bits != bits) {
            slot.used = true;
            slot.bits = bits;
            slot.text = number_text(*v);
        }
        return slot.text;
    }

private:
    static constexpr int SLOT_BITS = 10;
    struct Slot {
        bool used = false;
        std::uint64_t bits = 0;
        std::string text;
    };
    std::array<Slot, std::size_t{1} << SLOT_BITS> slots_;
};

// Starts a new file group with an empty line and the shortened file name
// whenever the file name differs from that of the entry before.
template <typename Entry>
void append_heading_if_new_file(std::string& out, const std::vector<Entry>& list, std::size_t i)
{
    if (i > 0 && list[i].filename() == list[i - 1].filename())
        return;
    out += "\n\n";
    out += shorten_filename(list[i].filename());
}

void append_footer(std::string& out, std::size_t count)
{
    out += "\n\n  ";
    out += std::to_string(count);
    out += " entries";
}

bool component_changed(const std::optional<double>& orig, const std::optional<double>& now)
{
    return now && (!orig || *now != *orig);
}

} // namespace

std::string fmt_hulls(const HullList& hulls)
{
    bool before_after = false;
    for (const HullEntry& e : hulls) {
        if (e.new_value) {
            before_after = true;
            break;
        }
    }

    std::string out;
    out.reserve(128 + hulls.size() * 80);
    use_large_pages_if_large(out);
    out += "  ";
    append_left(out, "Ship", NW);
    out += ' ';
    if (before_after) {
        append_right(out, "Before", VW);
        out += "   ";
        append_right(out, "After", VW);
    } else {
        append_right(out, "Size", VW);
    }

    for (std::size_t i = 0; i < hulls.size(); ++i) {
        const HullEntry& e = hulls[i];
        append_heading_if_new_file(out, hulls, i);
        out += "\n    ";
        append_left(out, e.label_extra, NW);
        out += ' ';
        append_right(out, number_text(e.original), VW);
        if (before_after && e.new_value) {
            out += "  →  ";
            append_right(out, number_text(*e.new_value), VW);
            // A ship shrunk to the smallest size is worth a second look.
            if (*e.new_value == 1 && e.original != 1)
                out += " ⚠";
        }
    }
    append_footer(out, hulls.size());
    return out;
}

std::string fmt_comps(const ComponentList& comps)
{
    bool before_after = false;
    for (const ComponentEntry& e : comps) {
        if (e.x_new || e.y_new) {
            before_after = true;
            break;
        }
    }

    std::string out;
    out.reserve(128 + comps.size() * 90);
    use_large_pages_if_large(out);
    out += "  ";
    append_left(out, "Component", NW);
    out += ' ';
    if (before_after) {
        append_right(out, "X before", VW);
        out += ' ';
        append_right(out, "X after", VW);
        out += "  ";
        append_right(out, "Y before", VW);
        out += ' ';
        append_right(out, "Y after", VW);
    } else {
        append_right(out, "X", VW);
        out += "  ";
        append_right(out, "Y", VW);
    }

    auto texts = std::make_unique<DecimalTexts>();
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const ComponentEntry& e = comps[i];
        append_heading_if_new_file(out, comps, i);
        if (before_after && (e.x_new || e.y_new)) {
            // Entries whose new values equal their originals get no line.
            if (!component_changed(e.x_orig, e.x_new) && !component_changed(e.y_orig, e.y_new))
                continue;
            // The after value of a coordinate without a new value is its original.
            out += "\n    ";
            append_left(out, e.component_name, NW);
            out += ' ';
            append_right(out, texts->text(e.x_orig), VW);
            out += ' ';
            append_right(out, texts->text(e.x_new ? e.x_new : e.x_orig), VW);
            out += "  ";
            append_right(out, texts->text(e.y_orig), VW);
            out += ' ';
            append_right(out, texts->text(e.y_new ? e.y_new : e.y_orig), VW);
        } else {
            out += "\n    ";
            append_left(out, e.component_name, NW);
            out += ' ';
            append_right(out, texts->text(e.x_orig), VW);
            out += "  ";
            append_right(out, texts->text(e.y_orig), VW);
        }
    }
    append_footer(out, comps.size());
    return out;
}

OverviewTexts overview_texts(const HullList& hulls, const ComponentList& comps)
{
    // Below this many entries a thread costs more than it saves.
    constexpr std::size_t PARALLEL_FROM = 20'000;
    OverviewTexts texts;
    std::future<std::string> comp_text;
    if (hulls.size() >= PARALLEL_FROM && comps.size() >= PARALLEL_FROM) {
        try {
            comp_text = std::async(std::launch::async, [&comps] { return fmt_comps(comps); });
        } catch (const std::system_error&) {
            // No thread to be had: both are made here.
        }
    }
    texts.hulls = fmt_hulls(hulls);
    texts.comps = comp_text.valid() ? comp_text.get() : fmt_comps(comps);
    return texts;
}

} // namespace tolvex
