#pragma once

#include <optional>
#include <string>
#include <vector>

// What the tool was asked to do, read from its arguments:
//   geodata info FILE [--json]
//   geodata render FILE [--layer N | --blocktype] [--zoom 1|2|4|8] [--enhanced] -o OUT.png
//   geodata export-raw FILE --layer N -o OUT.raw
//   geodata --help | --version
// Options may come before or after FILE; "--" ends the options. Arguments that do not fit raise
// a usage error (CToolError).
class CCommandLine
{
public:
    enum class Verb
    {
        Help,
        Version,
        Info,
        Render,
        ExportRaw,
    };

    explicit CCommandLine(const std::vector<std::string>& args);

    Verb GetVerb() const { return m_verb; }
    const std::string& GetInputPath() const { return m_inputPath; }
    const std::string& GetOutputPath() const { return m_outputPath; }
    // The layer asked for (0 when none was), or RENDER_BLOCK_KINDS for the block-kind map.
    int GetSelection() const;
    int GetZoom() const { return m_zoom; }
    bool IsEnhanced() const { return m_enhanced; }
    bool IsJson() const { return m_json; }

private:
    struct VerbSpec
    {
        const char* name;
        Verb verb;
        // This verb's bit in OptionSpec::verbs.
        unsigned bit;
        bool needsFile;
        bool needsLayer;
        // What -o names, or null when the verb writes no file.
        const char* output;
    };

    struct OptionSpec
    {
        const char* name;
        // The verbs that take this option.
        unsigned verbs;
        bool takesValue;
        void (CCommandLine::*apply)(const std::string& value);
    };

    static const VerbSpec s_verbs[];
    static const OptionSpec s_options[];

    static const VerbSpec& FindVerb(const std::string& name);
    // The index of the option in s_options, or -1.
    static int FindOption(const std::string& name);

    void ReadArguments(const VerbSpec& verb, const std::vector<std::string>& args);
    // Applies option index, whose value (when it takes one) is args[next]; returns the index of
    // the argument after it.
    std::size_t ApplyOption(const VerbSpec& verb, int index, const std::vector<std::string>& args,
                            std::size_t next);
    void TakePositional(const VerbSpec& verb, const std::string& arg);
    void CheckComplete(const VerbSpec& verb) const;

    void SetJson(const std::string& value);
    void SetLayer(const std::string& value);
    void SetBlockType(const std::string& value);
    void SetZoom(const std::string& value);
    void SetEnhanced(const std::string& value);
    void SetOutput(const std::string& value);

    Verb m_verb = Verb::Help;
    std::string m_inputPath;
    bool m_hasInput = false;
    std::string m_outputPath;
    std::optional<int> m_layer;
    bool m_blockType = false;
    int m_zoom = 1;
    bool m_enhanced = false;
    bool m_json = false;
    // Bit i set once option i of the option table was given.
    unsigned m_seenOptions = 0;
};
