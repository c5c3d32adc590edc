#include "scene3d/net/SceneJoin.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <tuple>
#include <vector>

#include "collab/INetClientHost.h"
#include "scene3d/net/I3DSceneNet.h"
#include "scene3d/net/INetScene.h"

using namespace collab;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

const char* const kLog = "EditSceneService";

// Above this many entry and model pairs of one resource, each entry takes the
// nearest model left in turn instead of the pairs being sorted.
const std::size_t kMaxSortedPairs = std::size_t(1) << 18;

void log(const std::string& text)
{
    logInfo(kLog, text);
}

struct Local {
    std::string name;
    int id = 0;
    bool taken = false;
};

// One live entry of either list still without a model here.
struct Entry {
    const SceneModelRecord* record = nullptr;
    bool added = false; // the second list: its name is the resource
    int local = -1;     // the index of the local model it takes
};

void takePose(I3DSceneNet& net, INetScene& scene, int local, const SceneModelRecord& r)
{
    Quaternion q = r.orientation;
    q.normalise();
    scene.setModelPosition(local, r.position);
    scene.setModelOrientation(local, q);
    const float current = scene.getModelScale(local);
    if (current > 0)
        scene.scaleModel(local, r.scale.x / current);
    net.mapIds(local, r.netId);
}

float distanceSquared(const Vector3& a, const Vector3& b)
{
    return (a - b).squaredLength();
}

// Entries and local models of one resource paired, the nearest first.
void pairNearest(INetScene& scene, std::vector<Entry>& entries, const std::vector<std::size_t>& entryIndices,
                 std::vector<Local>& locals, const std::vector<std::size_t>& localIndices)
{
    std::vector<Vector3> where;
    where.reserve(localIndices.size());
    for (std::size_t l : localIndices)
        where.push_back(scene.getModelPosition(locals[l].id));
    if (entryIndices.size() * localIndices.size() > kMaxSortedPairs) {
        for (std::size_t e : entryIndices) {
            std::size_t best = localIndices.size();
            float bestDistance = 0;
            for (std::size_t k = 0; k < localIndices.size(); ++k) {
                if (locals[localIndices[k]].taken)
                    continue;
                const float d = distanceSquared(entries[e].record->position, where[k]);
                if (best == localIndices.size() || d < bestDistance) {
                    best = k;
                    bestDistance = d;
                }
            }
            if (best == localIndices.size())
                return;
            locals[localIndices[best]].taken = true;
            entries[e].local = int(localIndices[best]);
        }
        return;
    }
    std::vector<std::tuple<float, std::size_t, std::size_t>> pairs;
    pairs.reserve(entryIndices.size() * localIndices.size());
    for (std::size_t e : entryIndices)
        for (std::size_t k = 0; k < localIndices.size(); ++k)
            pairs.emplace_back(distanceSquared(entries[e].record->position, where[k]), e, k);
    std::sort(pairs.begin(), pairs.end());
    for (const auto& p : pairs) {
        Entry& entry = entries[std::get<1>(p)];
        Local& local = locals[localIndices[std::get<2>(p)]];
        if (entry.local >= 0 || local.taken)
            continue;
        local.taken = true;
        entry.local = int(localIndices[std::get<2>(p)]);
    }
}

// The resource of a shared node name without a model here: the longest name
// that the node name extends by digits and the library holds, else the name
// without all its trailing digits (to be fetched); "" when it names none.
std::string resourceOfNode(INetScene& scene, const std::string& nodeName)
{
    std::string candidate = nodeName;
    while (!candidate.empty() && candidate.back() >= '0' && candidate.back() <= '9') {
        candidate.pop_back();
        if (netvalues::plainFileName(candidate) && scene.hasResource(candidate))
            return candidate;
    }
    if (candidate.size() == nodeName.size() || !netvalues::plainFileName(candidate))
        return {};
    return candidate;
}

void placeOrFetch(INetScene& scene, const SceneModelRecord& r, const std::string& resource)
{
    Quaternion q = r.orientation;
    q.normalise();
    if (scene.hasResource(resource))
        scene.placeNetModel(r.netId, resource, r.position, r.scale, q);
    else
        scene.queueNetModel(r.netId, resource, r.position, r.scale, q);
}

} // namespace

std::string SceneJoin::resourceStem(const std::string& name)
{
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
        --end;
    return name.substr(0, end);
}

void SceneJoin::takeOverModels(I3DSceneNet& net, INetScene& scene, const s2cEvtSceneDataMsg& m)
{
    std::vector<Local> locals;
    std::map<std::string, std::size_t> byName;
    for (const auto& named : net.modelNames()) {
        if (!scene.hasModel(named.second))
            continue;
        byName[named.first] = locals.size();
        locals.push_back({named.first, named.second, false});
    }

    // The node of the entry's name: the scene both sides opened from one file.
    std::vector<Entry> entries;
    for (const SceneModelRecord& r : m.models) {
        auto it = byName.find(r.nodeName);
        if (it != byName.end() && !locals[it->second].taken) {
            Local& local = locals[it->second];
            local.taken = true;
            if (r.locked) {
                scene.removeModel(local.id);
                net.forgetModel(local.id);
            } else {
                takePose(net, scene, local.id, r);
            }
        } else if (!r.locked) {
            entries.push_back({&r, false, -1});
        }
    }
    for (const SceneModelRecord& r : m.added)
        entries.push_back({&r, true, -1});

    // Renamed by a save and a reopening, or added while this side was away:
    // a model of the same resource takes the entry's pose.
    std::map<std::string, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> byResource;
    for (std::size_t e = 0; e < entries.size(); ++e)
        byResource[resourceStem(entries[e].record->nodeName)].first.push_back(e);
    for (std::size_t l = 0; l < locals.size(); ++l)
        if (!locals[l].taken)
            byResource[resourceStem(locals[l].name)].second.push_back(l);
    for (const auto& group : byResource)
        if (!group.first.empty() && !group.second.first.empty() && !group.second.second.empty())
            pairNearest(scene, entries, group.second.first, locals, group.second.second);

    for (const Entry& entry : entries) {
        const SceneModelRecord& r = *entry.record;
        if (entry.local >= 0) {
            takePose(net, scene, locals[std::size_t(entry.local)].id, r);
            continue;
        }
        const std::string resource = entry.added ? r.nodeName : resourceOfNode(scene, r.nodeName);
        if (resource.empty()) {
            log("unknown model node " + r.nodeName + ": ignored");
            continue;
        }
        placeOrFetch(scene, r, resource);
    }

    for (const Local& local : locals) {
        if (local.taken)
            continue;
        scene.removeModel(local.id);
        net.forgetModel(local.id);
        log("model " + local.name + " is not in the shared scene: left out of the shared session");
    }
}
