#pragma once

class CCommandLine;

// Runs what the command line asks for and returns the exit status; failures raise CToolError.
int RunCommand(const CCommandLine& commandLine);

int RunHelp();
int RunVersion();
int RunInfo(const CCommandLine& commandLine);
int RunRender(const CCommandLine& commandLine);
int RunExportRaw(const CCommandLine& commandLine);
