#pragma once

#include <optional>
#include <string>

// What GDAL is asked to open: a region file's path and which view of it. A plain path names the
// region's height map (layer 0); so does `Velmora:"PATH"`. `Velmora:"PATH":layers` gives every
// layer as a band, `Velmora:"PATH":layerN` layer N (0..7) alone and `Velmora:"PATH":kinds` the
// block-kind map. Inside the quotes a `"` or `\` of the path is written `\"` or `\\`.
class CVelmoraName
{
public:
    static constexpr const char* PREFIX = "Velmora:";

    enum class View
    {
        HeightMap,
        Layers,
        Layer,
        Kinds,
    };

    // True when the name carries the driver's prefix, so the driver answers for it whatever it
    // holds.
    static bool HasPrefix(const char* name);
    // The name parsed; nothing when a prefixed name is not of the forms above.
    static std::optional<CVelmoraName> Parse(const char* name);
    // The prefixed name of a view of the file; `layer` counts only for View::Layer.
    static std::string Format(const std::string& path, View view, int layer = 0);

    const std::string& GetPath() const { return m_path; }
    View GetView() const { return m_view; }
    // The layer of View::Layer; 0 for the height map.
    int GetLayer() const { return m_layer; }

private:
    CVelmoraName(std::string path, View view, int layer)
        : m_path(std::move(path)), m_view(view), m_layer(layer)
    {
    }

    std::string m_path;
    View m_view;
    int m_layer;
};
