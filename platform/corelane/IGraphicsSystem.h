#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace yake {
namespace graphics {

class IWorld;

// How a world renders.
struct WorldOptions
{
    // "window": a render window inside the native window parentWindow;
    // "offscreen": a hidden window and a render texture of width x height
    // (needs a display); "headless": no rendering at all (meshes, materials
    // and bounds only).
    std::string mode = "window";
    unsigned long parentWindow = 0;
    int width = 1;
    int height = 1;
    // Folders of the resource group the world reads meshes, materials and
    // pictures from.
    std::vector<std::string> resourceFolders;
};

// A graphics system, made by a creator that a graphics plug-in registers.
class IGraphicsSystem
{
public:
    using Creator = std::function<std::shared_ptr<IGraphicsSystem>()>;

    // The process-wide table of creators by name. The first creator added
    // is the default unless another is named.
    class Registry
    {
    public:
        void addCreator(const std::string& name, Creator creator);
        void removeCreator(const std::string& name);
        // Empty when there is no such creator.
        Creator getCreator(const std::string& name) const;
        Creator getDefaultCreator() const;
        void setDefault(const std::string& name);
        std::vector<std::string> names() const;

    private:
        std::map<std::string, Creator> creators_;
        std::vector<std::string> order_;
        std::string default_;
    };

    virtual ~IGraphicsSystem() = default;

    static Registry& getRegistry();

    // The system's one world; null (reason logged) when it cannot be made
    // or one exists already.
    virtual std::shared_ptr<IWorld> createWorld(const WorldOptions& options) = 0;
};

} // namespace graphics
} // namespace yake
