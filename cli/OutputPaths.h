#pragma once

#include <string>
#include <vector>

// Where the tool's outputs go, checked before any input is read.

// Whether -o names a folder by its form: a name that ends in "/".
bool NamesFolder(const std::string& output);

// Makes the folder when it is missing (its parent must be there); raises CToolError when it
// cannot be made or the name is taken by something that is not a folder.
void MakeFolder(const std::string& folder);

// Raises a file error naming the first of `outputs` that is one of the inputs (the same file,
// also through a link or another hard link of it): an output never replaces an input.
void RequireNoneIsAnInput(const std::vector<std::string>& outputs,
                          const std::vector<std::string>& inputs);

// The files that a verb of files and folders reads: those named, and the .dat files of the
// folders named (a world's regions). The arguments as they are when a folder cannot be listed,
// which the verb tells in its turn.
std::vector<std::string> FilesRead(const std::vector<std::string>& arguments);
