#pragma once
// The two overview reports: every ship hull's size and every component's X
// and Y, grouped by file, plain or before/after.

#include "core/model/entries.h"

#include <string>

namespace tolvex {

inline constexpr int NW = 42;  // width of the name field
inline constexpr int VW = 7;   // width of a value field

std::string fmt_hulls(const HullList& hulls);
std::string fmt_comps(const ComponentList& comps);

// Both reports, the component one made on a second thread while the ship
// hull one is made, when the lists are long enough for that to pay.
struct OverviewTexts {
    std::string hulls;
    std::string comps;
};
OverviewTexts overview_texts(const HullList& hulls, const ComponentList& comps);

} // namespace tolvex
