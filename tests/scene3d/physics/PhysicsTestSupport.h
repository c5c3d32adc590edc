#pragma once
// Builders of mesh records and catchers of boxes and log lines for the collision tests.
#include "platform/corelane/logger.h"
#include "platform/win/MessageBox.h"
#include "scene3d/physics/MeshBuffers.h"
#include "scene3d/physics/MeshToShapeConverter.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace physics_test {

using yake::bulletphyics::MeshBuffers;
using yake::bulletphyics::MeshOperation;
using yake::bulletphyics::MeshSubMeshBuffers;
using yake::bulletphyics::MeshVertexBlock;

// A vertex block whose vertices carry padding around the position, as engine
// buffers with normals or texture coordinates do.
inline MeshVertexBlock givenVertices(const std::vector<std::array<float, 3>>& positions, std::size_t start = 0)
{
    MeshVertexBlock b;
    b.stride = 6 * sizeof(float);
    b.positionOffset = 2 * sizeof(float);
    b.start = start;
    b.count = positions.size();
    b.floats.assign((start + positions.size()) * 6, -99.0f);
    for (std::size_t i = 0; i < positions.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            b.floats[(start + i) * 6 + 2 + k] = positions[i][k];
    return b;
}

inline MeshSubMeshBuffers givenIndices(const std::vector<std::uint32_t>& indices, int width, bool shared,
                                       std::size_t start = 0, MeshOperation op = MeshOperation::TriangleList)
{
    MeshSubMeshBuffers s;
    s.sharedVertices = shared;
    s.indexWidth = width;
    s.indexStart = start;
    s.indexCount = indices.size() - start;
    s.operation = op;
    const std::size_t w = width == 32 ? 4 : 2;
    s.indices.resize(indices.size() * w);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (w == 4) {
            std::memcpy(s.indices.data() + i * 4, &indices[i], 4);
        } else {
            const std::uint16_t v = static_cast<std::uint16_t>(indices[i]);
            std::memcpy(s.indices.data() + i * 2, &v, 2);
        }
    }
    return s;
}

// A box of the given size about the origin as one shared-vertex sub-mesh.
inline MeshBuffers givenBoxMesh(float sx, float sy, float sz)
{
    const float x = sx / 2, y = sy / 2, z = sz / 2;
    MeshBuffers m;
    m.hasShared = true;
    m.shared = givenVertices({{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                              {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}});
    m.subMeshes.push_back(givenIndices({0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                        3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5},
                                       16, true));
    return m;
}

// A quad in the plane z = 0 (x from -w/2 to w/2, y from 0 to h), facing +z.
inline MeshBuffers givenWallFace(float w, float h)
{
    MeshBuffers m;
    m.hasShared = true;
    m.shared = givenVertices({{-w / 2, 0, 0}, {w / 2, 0, 0}, {w / 2, h, 0}, {-w / 2, h, 0}});
    m.subMeshes.push_back(givenIndices({0, 1, 2, 0, 2, 3}, 16, true));
    return m;
}

// Meshes by name for a converter; counts the reads.
struct MeshLibrary
{
    std::map<std::string, MeshBuffers> meshes;
    int reads = 0;

    yake::bulletphyics::MeshReader reader()
    {
        return [this](const std::string& name, MeshBuffers& out, std::string& error) {
            ++reads;
            auto it = meshes.find(name);
            if (it == meshes.end()) {
                error = "no such mesh";
                return false;
            }
            out = it->second;
            return true;
        };
    }
};

// Answers every message box and keeps its text.
class BoxCatcher
{
public:
    BoxCatcher()
    {
        mPrevious = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            texts.push_back(text);
            return win::IDOK;
        });
    }
    ~BoxCatcher() { win::setMessageBoxFunction(mPrevious); }
    std::vector<std::string> texts;

private:
    win::MessageBoxFunction mPrevious;
};

// Keeps the collision layer's log lines while it lives.
class LogCatcher : public yake::logging::log_listener
{
public:
    void onLog(int, const std::string& channel, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        lines.push_back(channel + ": " + text);
    }
    bool has(const std::string& part) const
    {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    std::mutex mMutex;
};

struct ScopedLog
{
    std::shared_ptr<LogCatcher> catcher = std::make_shared<LogCatcher>();
    ScopedLog() { yake::logging::logger::instance().addListener(catcher); }
    ~ScopedLog() { yake::logging::logger::instance().removeListener(catcher); }
    LogCatcher* operator->() { return catcher.get(); }
};

} // namespace physics_test
