#pragma once
// Preview, Recalculate and Reset values over the entry lists, and their status texts.

#include "core/model/entries.h"

#include <string>

namespace tolvex {

// Texts of the Reset values command.
inline constexpr const char* RESET_TITLE = "Reset values";
inline constexpr const char* RESET_QUESTION =
    "Reset all calculated and manual values?\nThe original XML values are kept.";
inline constexpr const char* RESET_DONE_STATUS = "All values reset – ready for a new calculation.";

// The box shown by every command that needs entries when both lists are empty.
inline constexpr const char* NOTE_TITLE = "Note";
inline constexpr const char* ANALYZE_FIRST = "Please analyze first.";

// The error boxes of the three commands when memory runs out in them.
inline constexpr const char* PREVIEW_OUT_OF_MEMORY = "Not enough memory to preview; nothing was changed.";
inline constexpr const char* RECALC_OUT_OF_MEMORY = "Not enough memory to recalculate; nothing was changed.";
inline constexpr const char* RESET_OUT_OF_MEMORY = "Not enough memory to reset the values; nothing was changed.";

// Labels that name the two factors in the invalid-factor message.
inline constexpr const char* HULL_FACTOR_LABEL = "ShipHulls";
inline constexpr const char* COMP_FACTOR_LABEL = "Weapons";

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

// "Preview: Hull {hull factor}  ·  Weapons {comp factor}", factors with four decimals.
std::string preview_status(double hull_factor, double comp_factor);
// "Recalculated: {n} ships, {m} components (manual values kept) – Hull {f} · Weapons {g}"
std::string recalc_status(const RecalcCounts& counts, double hull_factor, double comp_factor);

} // namespace tolvex
