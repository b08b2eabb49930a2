#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// `geodata info` of any number of files and folders: every `.dat` file of the folders and every
// file named, each reported in one of three forms. A file that cannot be read is reported with
// its error in the same form (and on the error stream in every form), and the others are still
// read.
class CInfoListing
{
public:
    enum class Form
    {
        // The text report of each file; with more than one, each headed by its name.
        TEXT,
        // One JSON object a line (JSON Lines); a file that fails gives its path and error.
        JSON,
        // A table with a header line; a file that fails fills the path, region and error.
        CSV,
    };

    CInfoListing(std::ostream& out, std::ostream& errors, Form form);

    // Reports on every file of the arguments; returns the tool's exit status: a file error when
    // any argument or file could not be read.
    int Run(const std::vector<std::string>& arguments);

private:
    void Report(const std::string& path, bool headed);
    void ReportError(const std::string& path, const std::string& detail, const std::string& text);
    void WriteCsvLine(const std::vector<std::string>& fields);

    std::ostream& m_out;
    std::ostream& m_errors;
    Form m_form;
    bool m_failed = false;
    bool m_first = true;
};
