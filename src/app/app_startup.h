#pragma once
// Process start and end of the windowed application.

namespace tr527 {

struct CommandLine;

// Runs the application until its main window quits; returns the exit code.
int RunApplication(int argc, char** argv, const CommandLine& commandLine);

}  // namespace tr527
