/*
 * Converts a scene document between its member form and XML with three optional sections: a
 * scene-description reference, a node list with entities, and a house with sub-meshes. Each
 * section has a presence flag, set by its setter or by readBody when the element is found, and its
 * getter returns false while the flag is unset. readBody fills the members in place and stops at
 * the first malformed element with an error naming it. writeBody emits the sections in the same
 * order. Numbers and number lists pass through XmlText as blank-separated text.
 */
#include "platform/tessel/SerializeScene.h"

#include "platform/tessel/XmlText.h"

namespace Tessel {

namespace {

// Writes one sub-mesh as a subMesh element: the scalar fields go into attributes in the order
// readSubMesh checks them, then positions, indices and light-map coordinates go into child
// elements as number text, and the four corner maps follow as child lists.
void writeSubMesh(pugi::xml_node& parent, const SubMeshData& d)
{
    pugi::xml_node m = parent.append_child("subMesh");
    XmlText::setString(m, "name", d.name);
    XmlText::setInt(m, "flag", d.flag);
    XmlText::setString(m, "lightMap", d.lightMapName);
    XmlText::setString(m, "lightMap2", d.lightMapName2);
    XmlText::setString(m, "texture", d.textureName);
    XmlText::setString(m, "texture2", d.textureName2);
    XmlText::setString(m, "spare", d.spareText);
    XmlText::setString(m, "spare2", d.spareText2);
    XmlText::setFloat(m, "uRepeat", d.uRepeat);
    XmlText::setFloat(m, "vRepeat", d.vRepeat);
    XmlText::setFloat(m, "rotation", d.rotation);
    XmlText::setFloat(m, "uOffset", d.uOffset);
    XmlText::setFloat(m, "vOffset", d.vOffset);

    // Positions are flattened into x y z triples, so two vertices become six floats; the same
    // buffer is later cleared and refilled with u v pairs.
    std::vector<float> flat;
    flat.reserve(d.positions.size() * 3);
    for (const Point3& p : d.positions) {
        flat.push_back(p.x);
        flat.push_back(p.y);
        flat.push_back(p.z);
    }
    m.append_child("positions").text().set(XmlText::fromFloats(flat.data(), flat.size()).c_str());
    m.append_child("indices").text().set(XmlText::fromUInts(d.indices).c_str());
    flat.clear();
    for (const Point2& p : d.lightMapCoords) {
        flat.push_back(p.u);
        flat.push_back(p.v);
    }
    m.append_child("lightMapCoords").text().set(XmlText::fromFloats(flat.data(), flat.size()).c_str());
    XmlText::writeCorners(m, "firstCorners", d.firstCorners);
    XmlText::writeCorners(m, "secondCorners", d.secondCorners);
    XmlText::writeCorners(m, "rawFirstCorners", d.rawFirstCorners);
    XmlText::writeCorners(m, "rawSecondCorners", d.rawSecondCorners);
}

// Reads a subMesh element back into d and fails on the first missing or malformed attribute or
// list; the || chain stops at that failure, so the later fields of d keep their earlier values.
bool readSubMesh(const pugi::xml_node& m, SubMeshData& d)
{
    if (!XmlText::getString(m, "name", d.name) || !XmlText::getInt(m, "flag", d.flag)
        || !XmlText::getString(m, "lightMap", d.lightMapName) || !XmlText::getString(m, "lightMap2", d.lightMapName2)
        || !XmlText::getString(m, "texture", d.textureName) || !XmlText::getString(m, "texture2", d.textureName2)
        || !XmlText::getString(m, "spare", d.spareText) || !XmlText::getString(m, "spare2", d.spareText2)
        || !XmlText::getFloat(m, "uRepeat", d.uRepeat) || !XmlText::getFloat(m, "vRepeat", d.vRepeat)
        || !XmlText::getFloat(m, "rotation", d.rotation) || !XmlText::getFloat(m, "uOffset", d.uOffset)
        || !XmlText::getFloat(m, "vOffset", d.vOffset))
        return false;

    std::vector<float> flat;
    // The float count must split into whole vertices: seven floats fail, and six give two Point3
    // values.
    if (!XmlText::toFloats(m.child_value("positions"), flat) || flat.size() % 3 != 0)
        return false;
    d.positions.clear();
    d.positions.reserve(flat.size() / 3);
    for (std::size_t i = 0; i < flat.size(); i += 3)
        d.positions.push_back(Point3{flat[i], flat[i + 1], flat[i + 2]});
    if (!XmlText::toUInts(m.child_value("indices"), d.indices))
        return false;
    // toFloats clears flat before parsing, so no position values carry over into the coordinates;
    // an odd count fails.
    if (!XmlText::toFloats(m.child_value("lightMapCoords"), flat) || flat.size() % 2 != 0)
        return false;
    d.lightMapCoords.clear();
    d.lightMapCoords.reserve(flat.size() / 2);
    for (std::size_t i = 0; i < flat.size(); i += 2)
        d.lightMapCoords.push_back(Point2{flat[i], flat[i + 1]});
    // Each corner map is replaced by what its element holds, and an absent element reads as an
    // empty map.
    return XmlText::readCorners(m, "firstCorners", d.firstCorners)
        && XmlText::readCorners(m, "secondCorners", d.secondCorners)
        && XmlText::readCorners(m, "rawFirstCorners", d.rawFirstCorners)
        && XmlText::readCorners(m, "rawSecondCorners", d.rawSecondCorners);
}

// Reads one node element: name, position and scale come from attributes, orientation from a
// four-float attribute, then every entity child is read; any failure rejects the whole node.
bool readNode(const pugi::xml_node& n, SceneNodeInfo& node)
{
    std::vector<float> q;
    pugi::xml_attribute orientation = n.attribute("orientation");
    if (!XmlText::getString(n, "name", node.name) || !XmlText::getPoint3(n, "position", node.position)
        || !orientation || !XmlText::toFloats(orientation.value(), q) || q.size() != 4
        || !XmlText::getFloat(n, "scale", node.scale))
        return false;
    // This line is reached only when q holds exactly four floats, and they are taken in the order
    // writeNode wrote them.
    node.orientation = SceneNodeInfo::Orientation{q[0], q[1], q[2], q[3]};
    for (pugi::xml_node e : n.children("entity")) {
        SceneNodeInfo::EntityInfo entity;
        // baked must be the text 1 or 0, which is what writeNode writes.
        if (!XmlText::getString(e, "name", entity.entityName) || !XmlText::getString(e, "mesh", entity.meshName)
            || !XmlText::getBool(e, "baked", entity.baked) || !XmlText::getInt(e, "bakeId", entity.bakeId))
            return false;
        node.entities.push_back(entity);
    }
    return true;
}

// Appends a node element whose orientation attribute holds w x y z as one blank-separated list;
// baked is stored as 1 or 0.
void writeNode(pugi::xml_node& parent, const SceneNodeInfo& node)
{
    pugi::xml_node n = parent.append_child("node");
    XmlText::setString(n, "name", node.name);
    XmlText::setPoint3(n, "position", node.position);
    const float q[4] = {node.orientation.w, node.orientation.x, node.orientation.y, node.orientation.z};
    XmlText::setString(n, "orientation", XmlText::fromFloats(q, 4));
    XmlText::setFloat(n, "scale", node.scale);
    for (const SceneNodeInfo::EntityInfo& entity : node.entities) {
        pugi::xml_node e = n.append_child("entity");
        XmlText::setString(e, "name", entity.entityName);
        XmlText::setString(e, "mesh", entity.meshName);
        XmlText::setInt(e, "baked", entity.baked ? 1 : 0);
        XmlText::setInt(e, "bakeId", entity.bakeId);
    }
}

} // namespace

// Every section starts absent and empty; readBody appends nodes and sub-meshes to what is already
// held rather than emptying them.
SerializeScene::SerializeScene(const std::string& path)
    : ParseResourceCollection(path)
{
    clear();
}

void SerializeScene::setSceneDescInfo(const std::string& reference, const std::string& descPath)
{
    mHasDescInfo = true;
    mDescReference = reference;
    mDescPath = descPath;
}

bool SerializeScene::getSceneDescInfo(std::string& reference, std::string& descPath) const
{
    if (!mHasDescInfo)
        return false;
    reference = mDescReference;
    descPath = mDescPath;
    return true;
}

void SerializeScene::setSceneNode(const SceneNodeInfo& node)
{
    // Each call appends, so two calls give two nodes; the list becomes present with its first
    // node.
    mHasNodeList = true;
    mNodes.push_back(node);
}

bool SerializeScene::getSceneNodes(std::vector<SceneNodeInfo>& nodes) const
{
    if (!mHasNodeList)
        return false;
    nodes = mNodes;
    return true;
}

void SerializeScene::setHouseSceneInfo(const HouseSceneInfo& house)
{
    mHasHouse = true;
    mHouse = house;
}

bool SerializeScene::getHouseSceneInfo(HouseSceneInfo& house) const
{
    if (!mHasHouse)
        return false;
    house = mHouse;
    return true;
}

void SerializeScene::clear()
{
    // Resets the base state as well, then marks every section absent and empties it.
    ParseResourceCollection::clear();
    mHasDescInfo = false;
    mDescReference.clear();
    mDescPath.clear();
    mHasNodeList = false;
    mNodes.clear();
    mHasHouse = false;
    mHouse.clear();
}

// Each section is optional and is read only when its element exists; the first malformed element
// ends the read with an error naming it.
bool SerializeScene::readBody(const pugi::xml_node& root, std::string& error)
{
    pugi::xml_node desc = root.child("sceneDesc");
    if (desc) {
        if (!XmlText::getString(desc, "reference", mDescReference) || !XmlText::getString(desc, "path", mDescPath)) {
            error = "bad sceneDesc";
            return false;
        }
        mHasDescInfo = true;
    }
    pugi::xml_node nodes = root.child("nodes");
    if (nodes) {
        // The list counts as present as soon as the nodes element exists, even when it has no node
        // children.
        mHasNodeList = true;
        int index = 0;
        for (pugi::xml_node n : nodes.children("node")) {
            SceneNodeInfo node;
            if (!readNode(n, node)) {
                // index counts node children from zero, so a bad third node gives "bad node 2".
                error = "bad node " + std::to_string(index);
                return false;
            }
            mNodes.push_back(std::move(node));
            ++index;
        }
    }
    pugi::xml_node house = root.child("house");
    if (house) {
        if (!XmlText::getString(house, "planName", mHouse.planName)
            || !XmlText::getString(house, "planFile", mHouse.planFile)) {
            error = "bad house";
            return false;
        }
        int index = 0;
        for (pugi::xml_node m : house.children("subMesh")) {
            // Each sub-mesh is read directly into the entry that addSubMeshData returns.
            if (!readSubMesh(m, mHouse.addSubMeshData())) {
                error = "bad subMesh " + std::to_string(index);
                return false;
            }
            ++index;
        }
        // The house is marked present only after its attributes and every sub-mesh have been read.
        mHasHouse = true;
    }
    return true;
}

void SerializeScene::writeBody(pugi::xml_node& root) const
{
    if (mHasDescInfo) {
        pugi::xml_node desc = root.append_child("sceneDesc");
        XmlText::setString(desc, "reference", mDescReference);
        XmlText::setString(desc, "path", mDescPath);
    }
    // The nodes element is written even when mNodes is empty, so reading this output back always
    // yields a node list.
    pugi::xml_node nodes = root.append_child("nodes");
    for (const SceneNodeInfo& node : mNodes)
        writeNode(nodes, node);
    if (mHasHouse) {
        pugi::xml_node house = root.append_child("house");
        XmlText::setString(house, "planName", mHouse.planName);
        XmlText::setString(house, "planFile", mHouse.planFile);
        for (const SubMeshData& d : mHouse.subMeshes)
            writeSubMesh(house, d);
    }
}

} // namespace Tessel
