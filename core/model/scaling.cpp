/*
 * Runs the Preview, Recalculate and Reset commands over the hull and component lists. Hull values
 * go through apply_display, giving a whole number of at least 1. Each component coordinate goes
 * through apply_body separately, giving a two-place value, and stays absent when the file lacks
 * it. Preview only fills gaps, Recalculate overwrites and counts every entry not marked manual,
 * and Reset clears new values and manual flags; the status texts show both factors with four
 * decimals.
 */
#include "core/model/scaling.h"

#include "core/model/numbers.h"

namespace tolvex {

namespace {

// The new value of one BodyScaling coordinate: scaled from the original, or
// absent when the file has no such coordinate.
std::optional<double> scaled(const std::optional<double>& orig, double factor)
{
    if (!orig)
        return std::nullopt;
    return apply_body(*orig, factor);
}

} // namespace

void preview_entries(HullList& hulls, ComponentList& comps, double hull_factor, double comp_factor)
{
    for (HullEntry& e : hulls) {
        // Present values, whether manual or from an earlier preview, stay; for example, original 3
        // at factor 0.5 gives 1.5, rounded to the even 2.
        if (!e.new_value)
            e.new_value = apply_display(e.original, hull_factor);
    }
    for (ComponentEntry& e : comps) {
        if (!e.x_new)
            e.x_new = scaled(e.x_orig, comp_factor);
        if (!e.y_new)
            e.y_new = scaled(e.y_orig, comp_factor);
    }
}

RecalcCounts recalc_entries(HullList& hulls, ComponentList& comps, double hull_factor, double comp_factor)
{
    RecalcCounts counts;
    for (HullEntry& e : hulls) {
        // Manual entries are neither changed nor counted.
        if (e.manual)
            continue;
        e.new_value = apply_display(e.original, hull_factor);
        ++counts.ships;
    }
    for (ComponentEntry& e : comps) {
        if (e.manual)
            continue;
        // A coordinate the file lacks loses any new value it had.
        e.x_new = scaled(e.x_orig, comp_factor);
        e.y_new = scaled(e.y_orig, comp_factor);
        ++counts.components;
    }
    return counts;
}

void reset_entries(HullList& hulls, ComponentList& comps)
{
    for (HullEntry& e : hulls) {
        e.new_value.reset();
        e.manual = false;
    }
    for (ComponentEntry& e : comps) {
        e.x_new.reset();
        e.y_new.reset();
        e.manual = false;
    }
}

std::string preview_status(double hull_factor, double comp_factor)
{
    return "Preview: Hull " + factor_text(hull_factor) + "  ·  Weapons " + factor_text(comp_factor);
}

std::string recalc_status(const RecalcCounts& counts, double hull_factor, double comp_factor)
{
    return "Recalculated: " + std::to_string(counts.ships) + " ships, " + std::to_string(counts.components)
        + " components (manual values kept) – Hull " + factor_text(hull_factor) + " · Weapons "
        + factor_text(comp_factor);
}

} // namespace tolvex
