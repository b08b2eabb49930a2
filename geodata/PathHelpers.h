#pragma once

#include <string>

// Path helpers of the raw export. The separator is '/'. A path's final component is the text
// after its last separator, or the whole path when it has none; its extension starts at the
// last '.' of the final component.

// The directory part of a path: the path without its final component and without the
// separators that then end it, plus one separator when bAddSeparator is set ("/geo/region.dat"
// gives "/geo/" or "/geo"; a file in the root gives "/" or ""). An empty path gives "".
std::string GetPathDirectory(const char* pszPath, bool bAddSeparator);

// The final component of a path, with or without its extension. An empty path gives "".
std::string GetPathFileName(const char* pszPath, bool bKeepExtension);

// The name that the raw export proposes for layer nLayer of the file at docPath: its directory
// with a separator, its name without extension, "_", the layer number and ".raw".
std::string ProposeRawFileName(const std::string& docPath, int nLayer);
