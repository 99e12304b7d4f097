// Ship hull reader: any bytes are read without a crash, and the file written
// back (unchanged, and with every size replaced) reads again as the same
// ships with the sizes that were written.

#include "fuzz_check.h"

#include "core/data/readers.h"
#include "core/xml/xml_writer.h"

#include <string_view>

using namespace tolvex;

namespace {

TextOverrides sizes_doubled(const HullList& hulls)
{
    TextOverrides out;
    for (const HullEntry& h : hulls)
        out.emplace_back(h.elem, number_text(apply_display(h.original, 2.0)));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string path = "src/ShipHulls_Fuzz.xml";
    const HullList first =
        parse_shiphull_bytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    if (first.empty())
        return 0;

    for (const bool changed : {false, true}) {
        const std::string written =
            serialize_xml(*first.front().tree(), changed ? sizes_doubled(first) : TextOverrides{});
        const HullList again = parse_shiphull_bytes(path, written);
        FUZZ_CHECK(again.size() == first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            const Whole expected = changed ? apply_display(first[i].original, 2.0) : first[i].original;
            FUZZ_CHECK(again[i].original == expected);
            FUZZ_CHECK(again[i].label() == first[i].label());
        }
    }
    return 0;
}
