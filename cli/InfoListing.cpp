/*
 * Reports on a list of files and folders in one of three forms, carrying on past those that fail.
 * Run turns each argument into files and passes them one by one to Report, which builds a
 * CGeoFileSummary and has it written. Failures of either step go through ReportError, which also
 * sets the flag that decides the exit status.
 */
#include "cli/InfoListing.h"

#include "base/FileException.h"
#include "cli/GeoFileSummary.h"
#include "cli/JsonLine.h"
#include "cli/ToolError.h"
#include "geodata/RegionWorld.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

namespace
{
// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it holds a comma, a
// quote or a line break.
std::string CsvField(const std::string& text)
{
    // Plain text goes out as it is; a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

bool IsFolder(const std::string& path)
{
    // With an error code the call returns false for a path it cannot examine, where the other
    // overload would throw.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}
} // namespace

CInfoListing::CInfoListing(std::ostream& out, std::ostream& errors, Form form)
    : m_out(out), m_errors(errors), m_form(form)
{
}

int CInfoListing::Run(const std::vector<std::string>& arguments)
{
    // Decided by the arguments, not by the files found: a folder with a single file still gets a
    // heading, one named file does not.
    const bool headed = arguments.size() > 1 || (arguments.size() == 1 && IsFolder(arguments[0]));
    if (m_form == Form::CSV)
        WriteCsvLine(CGeoFileSummary::CsvColumns());
    for (const std::string& argument : arguments)
    {
        std::vector<std::string> files;
        // Arguments are gathered one at a time, so a failure costs only its own argument.
        try
        {
            files = CRegionWorld::GatherFiles({argument});
        }
        catch (const CFileException& e)
        {
            ReportError(argument, e.GetErrorMessage(), argument + ": " + e.GetErrorMessage());
            continue;
        }
        // A folder without a file counts as a failure and so changes the exit status.
        if (files.empty())
            ReportError(argument, "holds no .dat file", argument + ": holds no .dat file");
        for (const std::string& file : files)
            Report(file, headed);
    }
    return m_failed ? EXIT_STATUS_FILE_ERROR : EXIT_STATUS_OK;
}

void CInfoListing::Report(const std::string& path, bool headed)
{
    // An optional lets the summary be built inside the try and used after it, so only errors of
    // reading are caught here.
    std::optional<CGeoFileSummary> summary;
    try
    {
        summary.emplace(path);
    }
    catch (const CToolError& e)
    {
        ReportError(path, e.GetDetail(), e.what());
        return;
    }
    switch (m_form)
    {
    case Form::TEXT:
        // The blank line separates reports. m_first changes only after a file was reported, so
        // failures at the start leave no blank line at the top.
        if (headed)
            m_out << (m_first ? "" : "\n") << "==> " << path << " <==\n";
        summary->WriteText(m_out);
        break;
    case Form::JSON:
        summary->WriteJson(m_out);
        break;
    case Form::CSV:
        WriteCsvLine(summary->CsvRow());
        break;
    }
    m_first = false;
}

void CInfoListing::ReportError(const std::string& path, const std::string& detail,
                               const std::string& text)
{
    // The error stream gets the full text in every form; JSON and CSV also get the shorter detail
    // beside the path, while the text form adds nothing to m_out.
    m_failed = true;
    m_errors << text << '\n';
    if (m_form == Form::JSON)
    {
        const nlohmann::ordered_json error = {{"path", path}, {"error", detail}};
        WriteJsonLine(m_out, error);
    }
    else if (m_form == Form::CSV)
        WriteCsvLine(CGeoFileSummary::CsvErrorRow(path, detail));
}

void CInfoListing::WriteCsvLine(const std::vector<std::string>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        m_out << (i ? "," : "") << CsvField(fields[i]);
    m_out << '\n';
}
