// Component reader: any bytes are read without a crash, and the file written
// back (unchanged, and with every X and Y scaled) reads again as the same
// components with the values that were written. Names may differ: comments,
// which can carry a component's name, are not written.

#include "fuzz_check.h"

#include "core/data/readers.h"
#include "core/xml/xml_writer.h"

#include <cmath>
#include <string_view>

using namespace tolvex;

namespace {

constexpr double FACTOR = 1.0 / 6.0;

std::optional<double> scaled(const std::optional<double>& v)
{
    if (!v)
        return std::nullopt;
    return apply_body(*v, FACTOR);
}

TextOverrides values_scaled(const ComponentList& comps)
{
    TextOverrides out;
    for (const ComponentEntry& c : comps) {
        if (c.x_elem && c.x_orig)
            out.emplace_back(c.x_elem, number_text(*scaled(c.x_orig)));
        if (c.y_elem && c.y_orig)
            out.emplace_back(c.y_elem, number_text(*scaled(c.y_orig)));
    }
    return out;
}

bool same(const std::optional<double>& a, const std::optional<double>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (std::isnan(*a) || std::isnan(*b))
        return std::isnan(*a) && std::isnan(*b);
    return *a == *b && std::signbit(*a) == std::signbit(*b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string path = "src/ComponentDefinitions_Fuzz.xml";
    const ComponentList first = parse_componentdef_bytes(
        path, std::string_view(reinterpret_cast<const char*>(data), size));
    if (first.empty())
        return 0;

    for (const bool changed : {false, true}) {
        const std::string written =
            serialize_xml(*first.front().tree(), changed ? values_scaled(first) : TextOverrides{});
        const ComponentList again = parse_componentdef_bytes(path, written);
        FUZZ_CHECK(again.size() == first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            FUZZ_CHECK(again[i].component_id == first[i].component_id);
            FUZZ_CHECK(same(again[i].x_orig, changed ? scaled(first[i].x_orig) : first[i].x_orig));
            FUZZ_CHECK(same(again[i].y_orig, changed ? scaled(first[i].y_orig) : first[i].y_orig));
        }
    }
    return 0;
}
