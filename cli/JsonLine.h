#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

// Writes the value as one line of compact JSON. A file name is bytes, and JSON is UTF-8 text:
// bytes that are no UTF-8 show as U+FFFD.
void WriteJsonLine(std::ostream& out, const nlohmann::ordered_json& value);
