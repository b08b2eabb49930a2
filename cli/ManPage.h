#pragma once

class CCommandLine;

// The man page of the tool, made at build time: reads the page's scdoc source from standard
// input and writes it to standard output with its lists filled from the verb table. A line
// "%SYNOPSIS%" becomes the usage of every verb, a line "%OPTIONS VERB%" the list of that verb's
// options with what each does. The verb that runs it is hidden from the usage.
int RunManPage(const CCommandLine& commandLine);
