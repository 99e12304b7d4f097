/*
 * Sets up a session over a temporary source folder that holds one generated ship hull file and one
 * generated component file, with its settings file in a second temporary folder. SetUp writes the
 * files and records every EntryChange the session reports. analyse() clears those records after
 * each analysis, so a test sees only the changes from its own later steps. state_of takes a
 * snapshot of what a step may change in each entry, so a test can compare the state before and
 * after a step with ==.
 */
#pragma once
// A session over small generated data files, and the state of its entries,
// for the tests of the session's steps.

#include "core/session.h"
#include "tests/support/test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tolvex::test {

// Every part of an entry that a step may change, of every entry.
struct ListsState {
    // The conflict record is compared by pointer, so replacing a record with an equal but new one
    // still counts as a change.
    std::vector<std::tuple<std::optional<Whole>, bool, EntryStatus, const void*>> hulls;
    std::vector<std::tuple<std::optional<double>, std::optional<double>, bool, EntryStatus, const void*>> comps;
    bool operator==(const ListsState&) const = default;
};

inline ListsState state_of(const Session& s)
{
    ListsState st;
    for (const HullEntry& e : s.hull_data())
        st.hulls.emplace_back(e.new_value, e.manual, e.status, e.conflict_record.get());
    for (const ComponentEntry& e : s.comp_data())
        st.comps.emplace_back(e.x_new, e.y_new, e.manual, e.status, e.conflict_record.get());
    return st;
}

// Ship i gets DisplaySize 10 + 7i: for four ships, 10, 17, 24 and 31.
inline std::string hull_file(int count)
{
    std::string text = "<ShipHullList>\n";
    for (int i = 0; i < count; ++i)
        text += "<ShipHull><Name>Ship " + std::to_string(i) + "</Name><DisplaySize>" + std::to_string(10 + 7 * i) +
                "</DisplaySize></ShipHull>\n";
    return text + "</ShipHullList>\n";
}

// Gun i gets id 100 + i and X 0.5 + i, written by std::to_string with six decimals (Gun 2:
// "2.500000"). It gets Y = 1.25i only when i is not a multiple of 3, so Gun 0 and Gun 3 have no Y.
inline std::string comp_file(int count)
{
    std::string text = "<ComponentDefinitionList>\n";
    for (int i = 0; i < count; ++i) {
        text += "<ComponentDefinition><ComponentId>" + std::to_string(100 + i) + "</ComponentId><Name>Gun " +
                std::to_string(i) + "</Name><BodyScaling><X>" + std::to_string(0.5 + i) + "</X>";
        if (i % 3 != 0)
            text += "<Y>" + std::to_string(1.25 * i) + "</Y>";
        text += "</BodyScaling></ComponentDefinition>\n";
    }
    return text + "</ComponentDefinitionList>\n";
}

// A session over a folder of one ship hull file and one component file,
// 4 entries each.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(src.isValid() && cfg.isValid());
        write_file(src.filePath("ShipHulls_A.xml"), QByteArray::fromStdString(hull_file(4)));
        write_file(src.filePath("ComponentDefinitions_A.xml"), QByteArray::fromStdString(comp_file(4)));
        session.set_listener([this](const EntryChange& c) { changes.push_back(c); });
    }

    AnalyseOutcome analyse()
    {
        AnalyseOutcome outcome = session.analyse(*find_data_files(src.path().toStdString()));
        changes.clear();
        return outcome;
    }

    EditResult edit(EntryKind kind, std::size_t idx, std::vector<std::string> texts)
    {
        return session.apply_edit(kind, idx, texts);
    }

    // Ship 1 and Gun 2 saved, then Ship 1's original changed: one conflict
    // of each kind after the next analysis.
    std::vector<ConflictRecord> analyse_with_conflicts()
    {
        write_file(src.filePath("ShipHulls_A.xml"), QByteArray::fromStdString(hull_file(4)));
        write_file(src.filePath("ComponentDefinitions_A.xml"), QByteArray::fromStdString(comp_file(4)));
        // The first analysis reads the unchanged files, so Ship 1 and Gun 2 sit at the indexes
        // that the edits below use.
        analyse();
        edit(EntryKind::Hull, 1, {"3"});
        edit(EntryKind::Comp, 2, {"0.4", "0.6"});
        EXPECT_FALSE(session.write_settings(Settings{}));
        std::string changed = hull_file(4);
        // ">17<" matches only Ship 1's size, because the other sizes are 10, 24 and 31. The count
        // 4 is the length of the match.
        changed.replace(changed.find(">17<"), 4, ">18<");
        std::string comps = comp_file(4);
        // Gun 2's Y is also "2.500000", but find returns the first match, which is its X, since X
        // comes before Y. The count 10 is the length of the match.
        comps.replace(comps.find(">2.500000<"), 10, ">2.000000<");
        write_file(src.filePath("ShipHulls_A.xml"), QByteArray::fromStdString(changed));
        write_file(src.filePath("ComponentDefinitions_A.xml"), QByteArray::fromStdString(comps));
        return analyse().conflicts;
    }

    QTemporaryDir src;
    QTemporaryDir cfg;
    // These members must stay declared in this order, because cfg must exist before cfg_file is
    // built from it, and cfg_file before the session that uses it.
    std::string cfg_file = cfg.filePath("settings.json").toStdString();
    Session session{cfg_file};
    std::vector<EntryChange> changes;
};

} // namespace tolvex::test
