/*
 * Checks how save_report turns a SaveResult and its target folder into a box kind, title and text
 * plus an optional status line. Three outcomes are covered: every file saved, some files failed,
 * and nothing written, whether the folder could not be made, another save held it, or the save
 * stopped.
 */
#include "core/views/save_report.h"

#include <gtest/gtest.h>

using namespace tolvex;

TEST(SaveReport, AllSavedGivesDoneBoxAndStatus)
{
    SaveResult r;
    r.saved = 3;
    const SaveReport rep = save_report(r, "/tmp/out dir");
    EXPECT_EQ(rep.kind, SaveReport::Kind::Information);
    EXPECT_EQ(rep.title, "Done");
    EXPECT_EQ(rep.text, "3 file(s) saved to:\n/tmp/out dir");
    ASSERT_TRUE(rep.status.has_value());
    // The status line repeats the saved count with an arrow to the folder.
    EXPECT_EQ(*rep.status, "3 file(s) → /tmp/out dir");
}

TEST(SaveReport, FailuresGiveWarningWithOneLineEach)
{
    SaveResult r;
    r.saved = 2;
    // Each failure string becomes a line of its own after the count line, and the status line
    // still reports the 2 files saved.
    r.failures = {"ShipHulls_B.xml: Permission denied", "ComponentDefinitions.xml: Is a directory"};
    const SaveReport rep = save_report(r, "out");
    EXPECT_EQ(rep.kind, SaveReport::Kind::Warning);
    EXPECT_EQ(rep.title, "Error");
    EXPECT_EQ(rep.text,
              "2 saved.\nShipHulls_B.xml: Permission denied\nComponentDefinitions.xml: Is a directory");
    ASSERT_TRUE(rep.status.has_value());
    EXPECT_EQ(*rep.status, "2 file(s) → out");
}

// Nothing written: an error box that says why, and the status line keeps its text.
TEST(SaveReport, NothingWrittenGivesErrorAndLeavesStatus)
{
    SaveResult not_created;
    not_created.folder_failed = true;
    not_created.folder_error = "Permission denied";
    SaveResult busy;
    busy.busy = "Another save is writing into this folder; nothing was written.";
    SaveResult stopped;
    // SAVE_STOPPED gives the not-enough-memory message seen in the expected text below.
    stopped.stopped = SAVE_STOPPED;
    const std::pair<SaveResult, std::string> cases[] = {
        {not_created, "Could not create the target folder:\n/root/x\nPermission denied"},
        {busy, "Nothing saved to:\n/root/x\nAnother save is writing into this folder; nothing was written."},
        {stopped, "The save into this folder stopped:\n/root/x\nNot enough memory to write the files; nothing was "
                  "written."},
    };
    for (const auto& [result, text] : cases) {
        const SaveReport rep = save_report(result, "/root/x");
        EXPECT_EQ(rep.kind, SaveReport::Kind::Error);
        EXPECT_EQ(rep.title, "Error");
        EXPECT_EQ(rep.text, text);
        // With nothing written the status stays empty, so the line shown before keeps its text.
        EXPECT_FALSE(rep.status.has_value());
    }
}

// A folder name from outside cannot break or forge a line of the box or the
// status line.
TEST(SaveReport, TheFolderIsShownAsText)
{
    SaveResult r;
    r.saved = 1;
    // The newline and the escape character come back as \x0a and \x1b escapes, so the folder stays
    // on one line in both the text and the status.
    const SaveReport rep = save_report(r, "out\nFAKE\x1b[2J");
    EXPECT_EQ(rep.text, "1 file(s) saved to:\nout\\x0aFAKE\\x1b[2J");
    EXPECT_EQ(rep.status, "1 file(s) → out\\x0aFAKE\\x1b[2J");
}
