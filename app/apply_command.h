#pragma once
// The command line's "apply" command: re-applies a mod to a source folder
// without a window or a display.

namespace tolvex {

// True when the arguments ask for the apply command ("tolvex-mod-tool apply ...").
bool is_apply_command(int argc, char** argv);

// Parses the options, runs the apply and prints its result; returns the
// exit status. Creates its own QCoreApplication.
int run_apply_command(int argc, char** argv);

} // namespace tolvex
