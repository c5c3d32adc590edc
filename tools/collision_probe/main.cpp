// collision_probe SCENE.txt
//
// Reads a text scene (C-locale numbers, '#' comments, paths relative to the
// scene file) and drives the collision manager as the 3D scene does:
//   mesh NAME FILE.mesh                      a mesh loaded headless
//   box NAME SX SY SZ                        an entity with that bounding box and no triangles
//   node NODE MESH TYPE X Y Z [W QX QY QZ] [SX SY SZ]
//   move NODE X Y Z / turn NODE W X Y Z      then sync, wake, collide, sleep
//   ray OX OY OZ DX DY DZ LENGTH
//   remove NODE [drop]
// Exit 0; 1 with "line L: message" on stderr for a bad line, an unknown node
// or mesh, or an unreadable mesh; 2 for wrong arguments.
#include "house3d/ogre/OgreEngine.h"
#include "platform/corelane/logger.h"
#include "platform/corelane/stderr_listener.h"
#include "platform/win/MessageBox.h"
#include "scene3d/physics/IPhysicsEngineMag.h"
#include "scene3d/physics/PlainCollisionNode.h"
#include "scene3d/physics/ogre/OgreMeshReader.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

// Thrown by the parsing helpers and by every command when a scene line cannot be carried out; main
// catches it, prints "line L: message" to stderr and exits with 1, so the first bad line stops the
// whole run.
struct LineError
{
    std::string message;
};

// Parses one whole word as a float in the classic locale, so "1.5" reads the same whatever the
// global locale is. The word is rejected when nothing parses, when text follows the number
// ("1.5x"), or when the result is not finite, so "nan" and out-of-range values such as "1e40" fail
// too.
bool parseNumber(const std::string& text, float& out)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> out;
    return in && in.peek() == std::char_traits<char>::eof() && std::isfinite(out);
}

// Callers check the field count with need before indexing, so i is inside words here.
float number(const std::vector<std::string>& words, std::size_t i)
{
    float v = 0;
    if (!parseNumber(words[i], v))
        throw LineError{"not a number: " + words[i]};
    return v;
}

// Reads three consecutive fields starting at i as x, y, z; any bad one throws with that word in
// the message.
Vector3 vec(const std::vector<std::string>& w, std::size_t i) { return Vector3(number(w, i), number(w, i + 1), number(w, i + 2)); }

// Three decimals keep the output stable. A small negative value such as -0.0004 would print as
// "-0.000", so that text is folded into "0.000" and sign noise does not change the output.
std::string fmt(float v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    std::string s = buf;
    return s == "-0.000" ? "0.000" : s;
}

std::string fmt(const Vector3& v) { return "(" + fmt(v.x) + ", " + fmt(v.y) + ", " + fmt(v.z) + ")"; }

class Probe
{
public:
    // readMesh is handed to the manager as its mesh source and only finds names already stored by
    // the mesh and box commands; mEntities is declared before mPhysics, so it exists before the
    // manager can call back.
    explicit Probe(const std::string& folder)
        : mFolder(folder)
        , mPhysics(-100000, -100000, -100000, 100000, 100000, 100000, [this](const std::string& name,
                                                                                yake::bulletphyics::MeshBuffers& out,
                                                                                std::string& error) {
            return readMesh(name, out, error);
        })
    {
    }

    // Dispatches on the first word, and each handler checks its own field count. w is never empty
    // because main skips empty lines.
    void run(const std::vector<std::string>& w)
    {
        const std::string& op = w[0];
        if (op == "mesh")
            addMesh(w);
        else if (op == "box")
            addBox(w);
        else if (op == "node")
            addNode(w);
        else if (op == "move" || op == "turn")
            moveNode(w);
        else if (op == "ray")
            castRay(w);
        else if (op == "remove")
            removeNode(w);
        else
            throw LineError{"unknown command: " + op};
    }

    std::size_t objects() const { return mPhysics.getObjectCount(); }

private:
    // Pairs the description handed to each node with whether triangles exist for it; readMesh
    // refuses entries whose loaded is false, so box entities carry bounding data only.
    struct Entity
    {
        CollisionEntity entity;
        bool loaded = false; // a mesh file, not a box
    };

    // Accepts the line only when its word count, command included, equals one of counts. For
    // example, node allows 7 (position only), 11 (with quaternion) or 14 (with quaternion and
    // scale), so a scale cannot be given without an orientation.
    static void need(const std::vector<std::string>& w, std::initializer_list<std::size_t> counts)
    {
        for (std::size_t c : counts)
            if (w.size() == c)
                return;
        throw LineError{"wrong number of fields for " + w[0]};
    }

    // Looks the name up among the declared entities, then reads triangles under the same "probe/"
    // prefix that addMesh loaded them with. Unknown names and boxes fail with error set.
    bool readMesh(const std::string& name, yake::bulletphyics::MeshBuffers& out, std::string& error)
    {
        auto it = mEntities.find(name);
        if (it == mEntities.end() || !it->second.loaded) {
            error = "an entity without triangles";
            return false;
        }
        return yake::bulletphyics::readLoadedMesh("probe/" + name, out, error);
    }

    // A relative path is joined onto the scene's folder, which keeps its trailing slash; a path
    // starting with '/' is kept as it is. Loading and describing must both succeed, otherwise the
    // failing step's message is thrown. A repeated name replaces the stored entity.
    void addMesh(const std::vector<std::string>& w)
    {
        need(w, {3});
        std::string path = w[2];
        if (path.empty() || path[0] != '/')
            path = mFolder + path;
        std::string error;
        Entity e;
        const std::string engineName = "probe/" + w[1];
        if (!yake::bulletphyics::loadMeshFile(path, engineName, error)
            || !yake::bulletphyics::describeLoadedMesh(engineName, e.entity, error))
            throw LineError{"unreadable mesh " + w[2] + ": " + error};
        e.entity.meshName = w[1];
        e.loaded = true;
        mEntities[w[1]] = e;
    }

    void addBox(const std::vector<std::string>& w)
    {
        need(w, {5});
        Entity e;
        e.entity.meshName = w[1];
        e.entity.boxSize = vec(w, 2);
        // A box gets no triangles; its radius is half the box diagonal, so 2 2 1 gives length 3
        // and radius 1.5.
        e.entity.boundingRadius = e.entity.boxSize.length() / 2;
        mEntities[w[1]] = e;
    }

    // Throws for names never added by node or already removed, so move, turn and remove report
    // such a name as a line error.
    PlainCollisionNode& node(const std::string& name)
    {
        auto it = mNodes.find(name);
        if (it == mNodes.end())
            throw LineError{"unknown node: " + name};
        return *it->second;
    }

    // The type is read as a number and truncated to int, so "2.9" passes as 2. The node is stored
    // even when the manager refuses it, so later move or remove lines still find it.
    void addNode(const std::vector<std::string>& w)
    {
        need(w, {7, 11, 14});
        auto e = mEntities.find(w[2]);
        if (e == mEntities.end())
            throw LineError{"unknown mesh: " + w[2]};
        float type = number(w, 3);
        auto n = std::make_unique<PlainCollisionNode>(w[1], e->second.entity);
        n->position = vec(w, 4);
        if (w.size() >= 11)
            n->orientation = Quaternion(number(w, 7), number(w, 8), number(w, 9), number(w, 10));
        if (w.size() == 14)
            n->scale = vec(w, 11);
        const bool ok = mPhysics.addEntity(*n, static_cast<int>(type));
        std::cout << "added " << w[1] << " type " << static_cast<int>(type) << ": " << (ok ? "ok" : "refused") << '\n';
        mNodes[w[1]] = std::move(n);
    }

    // Pushes every stored node to the manager, not only the one just changed, before a collide or
    // a ray test.
    void syncAll()
    {
        for (auto& n : mNodes)
            mPhysics.syncObject(*n.second);
    }

    // need runs before node(), so a wrong field count is reported ahead of an unknown name. turn
    // passes W X Y Z in the Quaternion constructor's order.
    void moveNode(const std::vector<std::string>& w)
    {
        PlainCollisionNode* n;
        if (w[0] == "move") {
            need(w, {5});
            n = &node(w[1]);
            n->position = vec(w, 2);
        } else {
            need(w, {6});
            n = &node(w[1]);
            n->orientation = Quaternion(number(w, 2), number(w, 3), number(w, 4), number(w, 5));
        }
        syncAll();
        // Only the moved node is set to activation 2, and only for this one collide; it is set
        // back to 1 right after.
        mPhysics.setActivation(n->name, 2);
        mPhysics.collide();
        mPhysics.setActivation(n->name, 1);
        // Only contacts that name the moved node on either side are printed; other contacts from
        // the same pass are left out.
        std::vector<const CollisionContact*> mine;
        for (const CollisionContact& c : mPhysics.getContacts())
            if (c.entityNameA == n->name || c.entityNameB == n->name)
                mine.push_back(&c);
        std::cout << "contacts " << n->name << ": " << mine.size() << '\n';
        for (const CollisionContact* c : mine) {
            std::cout << "  " << c->entityNameA << ' ' << c->entityNameB << " points " << c->points.size() << ':';
            for (const Vector3& p : c->points)
                std::cout << ' ' << fmt(p);
            std::cout << '\n';
        }
    }

    // The origin is fields 1 to 3, the direction fields 4 to 6 and the length field 7. The
    // direction is passed as given and is not normalised here. Nodes are synced first, so the ray
    // sees the latest moves.
    void castRay(const std::vector<std::string>& w)
    {
        need(w, {8});
        yake::bulletphyics::Ray ray;
        ray.origin = vec(w, 1);
        ray.direction = vec(w, 4);
        const float length = number(w, 7);
        syncAll();
        mPhysics.rayTest(ray, length);
        std::cout << "hits: " << mPhysics.getRayHits().size() << '\n';
        for (const RayHit& h : mPhysics.getRayHits())
            std::cout << "  " << h.entityName << " fraction " << fmt(h.hitFraction) << " point " << fmt(h.hitPoint)
                      << " normal " << fmt(h.hitNormal) << '\n';
    }

    void removeNode(const std::vector<std::string>& w)
    {
        need(w, {2, 3});
        // The optional third word must be exactly "drop"; it becomes the true flag passed to
        // removeEntity.
        if (w.size() == 3 && w[2] != "drop")
            throw LineError{"expected drop: " + w[2]};
        // Called only so that an unknown name throws before anything is removed.
        node(w[1]);
        mPhysics.removeEntity(w[1], w.size() == 3);
        mNodes.erase(w[1]);
        std::cout << "removed " << w[1] << '\n';
    }

    std::string mFolder;
    std::map<std::string, Entity> mEntities;
    std::map<std::string, std::unique_ptr<PlainCollisionNode>> mNodes;
    IPhysicsEngineMag mPhysics;
};

} // namespace

int main(int argc, char** argv)
{
    // Wrong arguments and an unreadable scene file both end with exit code 2, before the engine
    // starts.
    if (argc != 2) {
        std::cerr << "usage: collision_probe SCENE.txt\n";
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream in(path);
    if (!in) {
        std::cerr << "collision_probe: cannot read " << path << '\n';
        return 2;
    }
    // Boxes of the collision layer and its log lines go to stderr.
    win::setMessageBoxFunction([](const std::string& text, const std::string&, int) {
        std::cerr << "box: " << text << '\n';
        return win::IDOK;
    });
    yake::logging::logger::instance().addListener(std::make_shared<yake::logging::stderr_listener>());

    std::string error;
    // Started before any scene line runs; if it fails, the program exits with 1 and the engine's
    // message.
    const std::unique_ptr<HOUSE3D::OgreEngine> engine = HOUSE3D::OgreEngine::startHeadless("collision_probe.log", error);
    if (!engine) {
        std::cerr << "collision_probe: the engine does not start: " << error << '\n';
        return 1;
    }
    // The folder keeps its trailing slash so addMesh can append to it: "scenes/a.txt" gives
    // "scenes/", while a bare "a.txt" gives "", which leaves mesh paths relative to the working
    // directory.
    const std::size_t slash = path.find_last_of('/');
    Probe probe(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    std::string line;
    // Counts every physical line, blank and comment lines included, so reported numbers match the
    // file.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from the first '#' is dropped, so a comment may also follow a command on the
        // same line.
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        try {
            probe.run(w);
        } catch (const LineError& e) {
            // Standard output is flushed first so the results of earlier lines come out before the
            // error when both streams share one terminal.
            std::cout.flush();
            std::cerr << "line " << number << ": " << e.message << '\n';
            return 1;
        }
    }
    std::cout << "objects: " << probe.objects() << '\n';
    return 0;
}
