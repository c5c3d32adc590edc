/*
 * Implements the INetScene calls over in-memory maps, so a test can set up state directly and
 * afterwards read what a handler changed. Setters reach their model through operator[], so naming
 * an unknown id creates a default entry first. Getters go through find, either directly or via
 * get(), and answer with defaults without inserting anything. Direct placements are recorded in
 * placed and queued ones in pending. The pending setters return false when a net id was never
 * queued.
 */
#pragma once

// A scene of plain values for shared-editing tests: models and house parts by
// local id, the scene manager's pending placements by net id, and counters of
// the calls that show what a handler did.
#include <map>
#include <string>

#include "scene3d/net/INetScene.h"

class FakeNetScene : public INetScene
{
public:
    // A default Model, which the getters return for unknown ids, has scale 1, casts shadows and is
    // not static.
    struct Model {
        yake::math::Vector3 position;
        yake::math::Quaternion orientation;
        float scale = 1;
        bool shadow = true;
        bool isStatic = false;
    };
    // Records the arguments of one placeNetModel or queueNetModel call; removed is set only by
    // markPendingRemoved.
    struct Placement {
        int netId = 0;
        std::string name;
        yake::math::Vector3 position;
        yake::math::Vector3 scale;
        yake::math::Quaternion orientation;
        bool removed = false;
    };

    std::map<int, Model> models;
    std::map<int, collab::SurfaceTexture> parts;
    std::map<std::string, bool> library;       // resource → present
    std::map<int, Placement> placed;           // by net id
    std::map<int, Placement> pending;          // by net id
    // Incremented once per redraw call, so a test can tell whether and how often a handler asked
    // for one.
    int redraws = 0;
    bool joined = false;

    bool hasModel(int id) const override { return models.count(id) != 0; }
    yake::math::Vector3 getModelPosition(int id) const override { return get(id).position; }
    // operator[] inserts a default Model for an id that was never added, so this setter never
    // fails.
    void setModelPosition(int id, const yake::math::Vector3& p) override { models[id].position = p; }
    yake::math::Quaternion getModelOrientation(int id) const override { return get(id).orientation; }
    void setModelOrientation(int id, const yake::math::Quaternion& q) override { models[id].orientation = q; }
    float getModelScale(int id) const override { return get(id).scale; }
    // Multiplies rather than assigns: a model at 0.5 scaled by 2 ends at 1.
    void scaleModel(int id, float f) override { models[id].scale *= f; }
    void rotateModel(int id, const yake::math::Quaternion& q) override
    {
        // Composes on the right, current orientation times q; an unknown id first gets a default
        // Model.
        models[id].orientation = models[id].orientation * q;
    }
    void removeModel(int id) override { models.erase(id); }
    void setModelCastShadows(int id, bool cast) override { models[id].shadow = cast; }
    void setModelStatic(int id, bool s) override { models[id].isStatic = s; }
    collab::SurfaceTexture getPartTexture(int part) const override
    {
        auto it = parts.find(part);
        // An unknown part reads as a default SurfaceTexture and is not inserted.
        return it == parts.end() ? collab::SurfaceTexture() : it->second;
    }
    void setPartTexture(int part, const collab::SurfaceTexture& t) override { parts[part] = t; }
    void redraw() override { ++redraws; }
    // The count check runs first, so library[name] never inserts a missing key; the result is true
    // only for a present entry mapped to true.
    bool hasResource(const std::string& name) override { return library.count(name) && library[name]; }
    void placeNetModel(int netId, const std::string& name, const yake::math::Vector3& p,
                       const yake::math::Vector3& s, const yake::math::Quaternion& q) override
    {
        // A second placement with the same net id replaces the first; removed starts false.
        placed[netId] = {netId, name, p, s, q, false};
    }
    void queueNetModel(int netId, const std::string& name, const yake::math::Vector3& p,
                       const yake::math::Vector3& s, const yake::math::Quaternion& q) override
    {
        pending[netId] = {netId, name, p, s, q, false};
    }
    bool markPendingRemoved(int netId) override
    {
        auto it = pending.find(netId);
        // The assignment inside the && both marks the entry and yields true; a missing id
        // short-circuits to false without writing.
        return it != pending.end() && (it->second.removed = true);
    }
    bool setPendingPosition(int netId, const yake::math::Vector3& p) override
    {
        auto it = pending.find(netId);
        // The comma operator writes the position and then yields true; nothing is written when the
        // id is missing.
        return it != pending.end() && (it->second.position = p, true);
    }
    bool setPendingScale(int netId, float s) override
    {
        auto it = pending.find(netId);
        // A single float becomes a uniform Vector3(s) on all three axes.
        return it != pending.end() && (it->second.scale = yake::math::Vector3(s), true);
    }
    bool setPendingOrientation(int netId, const yake::math::Quaternion& q) override
    {
        auto it = pending.find(netId);
        return it != pending.end() && (it->second.orientation = q, true);
    }
    void setJoined(bool j) override { joined = j; }

private:
    // Returns a copy found with find, so the const getters never insert; unknown ids read as a
    // default Model.
    Model get(int id) const
    {
        auto it = models.find(id);
        return it == models.end() ? Model() : it->second;
    }
};
