/*
 * Writes a JSON value compactly on one line, replacing invalid UTF-8 instead of throwing.
 */
#include "cli/JsonLine.h"

void WriteJsonLine(std::ostream& out, const nlohmann::ordered_json& value)
{
    out << value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}
