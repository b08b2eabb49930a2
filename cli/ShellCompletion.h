#pragma once

class CCommandLine;

// The tool's completion scripts for bash, zsh and fish, written to standard output from the verb
// table, so that a shell offers the verbs and options that the tool parses. The build installs
// their output; the verbs that run them are hidden from the usage.
int RunBashCompletion(const CCommandLine& commandLine);
int RunZshCompletion(const CCommandLine& commandLine);
int RunFishCompletion(const CCommandLine& commandLine);
