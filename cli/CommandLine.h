#pragma once

#include "imaging/PictureModes.h"

#include <optional>
#include <string>
#include <vector>

namespace CLI
{
class App;
class Option;
} // namespace CLI

struct Verb;

// What the tool was asked to do, read from its arguments: a verb of the verb table (cli/Verbs.h),
// then its FILEs and options in any order; "--" ends the options. Arguments that do not fit
// raise a usage error (CToolError).
class CCommandLine
{
public:
    explicit CCommandLine(const std::vector<std::string>& args);

    const Verb& GetVerb() const { return *m_verb; }
    // The first FILE, the only one for a verb that takes one.
    const std::string& GetInputPath() const { return m_inputPaths.front(); }
    const std::vector<std::string>& GetInputPaths() const { return m_inputPaths; }
    const std::string& GetOutputPath() const { return m_outputPath; }
    // The layer asked for (0 when none was), or RENDER_BLOCK_KINDS for the block-kind map.
    int GetSelection() const;
    // The zoom asked for, or the verb's own default.
    int GetZoom(int fallback = 1) const { return m_zoom.value_or(fallback); }
    bool HasZoom() const { return m_zoom.has_value(); }
    bool IsEnhanced() const { return m_enhanced; }
    // Whether the picture is the relief shading of the layer, and how it is lit.
    bool IsHillshade() const { return m_hillshade; }
    const HillshadeLight& GetLight() const { return m_light; }
    // Whether the picture takes the hypsometric tint in place of the grey table.
    bool IsReliefPalette() const { return m_reliefPalette; }
    // The picture's modes, as the viewer's Display menu sets them.
    PictureModes GetModes() const
    {
        return {GetZoom(), m_enhanced, m_hillshade, m_reliefPalette, m_light};
    }
    bool IsJson() const { return m_json; }
    bool IsCsv() const { return m_csv; }
    // The zlib level asked for, or none for the fast default.
    std::optional<int> GetCompression() const { return m_compression; }

    // The options' setters, which the verb table names: each checks its option's value, and a
    // bad one raises a usage error; a flag's setter ignores the value.
    void SetJson(const std::string& value);
    void SetCsv(const std::string& value);
    void SetLayer(const std::string& value);
    void SetBlockType(const std::string& value);
    void SetZoom(const std::string& value);
    void SetEnhanced(const std::string& value);
    void SetHillshade(const std::string& value);
    void SetAzimuth(const std::string& value);
    void SetAltitude(const std::string& value);
    void SetZFactor(const std::string& value);
    void SetScale(const std::string& value);
    void SetPalette(const std::string& value);
    void SetCompression(const std::string& value);
    void SetOutput(const std::string& value);

private:
    // The positional FILE of the verb, or null for a verb that takes none.
    CLI::Option* AddFileOption(CLI::App& parser);
    // The parser's options, one for each option of the verb and in the verb's order.
    std::vector<CLI::Option*> AddOptions(CLI::App& parser) const;
    void Parse(CLI::App& parser, const std::vector<std::string>& args) const;
    std::string DescribeMismatch(const std::vector<std::string>& args) const;
    void RejectStrays(const std::vector<std::string>& strays) const;
    void ApplyOptions(const std::vector<CLI::Option*>& options);
    void CheckComplete(bool hasInput, const std::vector<CLI::Option*>& options) const;
    void CheckCombinations(const std::vector<CLI::Option*>& options) const;

    const Verb* m_verb = nullptr;
    std::vector<std::string> m_inputPaths;
    std::string m_outputPath;
    std::optional<int> m_layer;
    bool m_blockType = false;
    std::optional<int> m_zoom;
    bool m_enhanced = false;
    bool m_hillshade = false;
    HillshadeLight m_light;
    bool m_reliefPalette = false;
    bool m_json = false;
    bool m_csv = false;
    std::optional<int> m_compression;
};
