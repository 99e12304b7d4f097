#pragma once
// Preview, Recalculate and Reset values over the entry lists, and their status texts.

#include "data/entries.h"

#include <string>

namespace tolvex {

// Fills absent new values with the two factors; present ones stay.
void preview_entries(HullList& hulls, ComponentList& comps, double hull_factor, double comp_factor);

struct RecalcCounts {
    int ships = 0;
    int components = 0;
};
// Recomputes every entry whose manual flag is false.
RecalcCounts recalc_entries(HullList& hulls, ComponentList& comps, double hull_factor, double comp_factor);

// Removes every new value and every manual flag; statuses stay.
void reset_entries(HullList& hulls, ComponentList& comps);

std::string preview_status(double hull_factor, double comp_factor);
std::string recalc_status(const RecalcCounts& counts, double hull_factor, double comp_factor);

} // namespace tolvex
