/*
 * Builders for test records whose fields hold values that are hard to store and read back exactly:
 * extreme and non-terminating floats, the largest unsigned 32-bit index, empty strings and
 * negative map keys. The round-trip tests store these records and compare what they read back with
 * a fresh call to the same builder. So each builder must be deterministic, giving the same record
 * for the same argument. Each builder is independent and shares no state.
 */
#pragma once

#include "platform/tessel/BakeEntityDesc.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "platform/tessel/MaterialStruct.h"
#include "platform/tessel/SceneNodeInfo.h"

#include <string>

// Small records with every field set to a distinct value.

inline Tessel::SubMeshData givenSubMesh(const std::string& name, float base)
{
    Tessel::SubMeshData d;
    // The third position mixes a tiny and a huge magnitude, so text formatting that loses
    // precision or switches notation badly shows up.
    d.positions = {{base, base + 1.5f, -base}, {0.1f, 0.2f, 0.3f}, {1e-7f, 3e8f, -2.25f}};
    // The last index, 4294967295, is the largest unsigned 32-bit value; it comes back intact only
    // if indices are not read as signed.
    d.indices = {0, 1, 2, 2, 1, 0, 4294967295u};
    // One third and two thirds have no exact short decimal form, so the written text must carry
    // enough digits.
    d.lightMapCoords = {{0.125f, 0.875f}, {1.0f / 3.0f, 2.0f / 3.0f}, {0.0f, 1.0f}};
    d.flag = 1;
    d.name = name;
    d.lightMapName = name + "_lm";
    d.lightMapName2 = name + "_lm";
    d.textureName = "brick.jpg";
    d.textureName2 = "brick.jpg";
    d.spareText = "spare";
    // An empty string here must read back as empty and not as absent.
    d.spareText2 = "";
    d.uRepeat = 2.5f;
    d.vRepeat = 0.3f;
    d.rotation = -90.0f;
    d.uOffset = 0.01f;
    d.vOffset = -0.7f;
    d.firstCorners = {{0, {1, 2, 3}}, {5, {-1, -2, -3}}};
    d.secondCorners = {{0, {4, 5, 6}}, {5, {7.5f, 8.25f, 9.125f}}};
    d.rawFirstCorners = {{2, {0.5f, 0.25f, 0.125f}}};
    // The key -3 is a negative map key, which must survive as a key.
    d.rawSecondCorners = {{2, {10, 20, 30}}, {-3, {1, 1, 1}}};
    return d;
}

inline Tessel::HouseSceneInfo givenHouse()
{
    Tessel::HouseSceneInfo house;
    house.planName = "house A";
    house.planFile = "house A.2dhouse";
    house.addSubMeshData() = givenSubMesh("0/wall/0/wallmesh/0", 1.0f);
    house.addSubMeshData() = givenSubMesh("0/wall/0/wallmesh/0/bgwallmesh/0", 2.0f);
    // This default record sits between filled ones, so house equality also checks that an empty
    // sub-mesh keeps its place in the order.
    house.addSubMeshData(); // an empty record (a house with a mesh that has no data yet)
    house.addSubMeshData() = givenSubMesh("0/room/0/groundmesh/0", 3.0f);
    return house;
}

inline Tessel::SceneNodeInfo givenNode(int i)
{
    Tessel::SceneNodeInfo node;
    node.name = "node" + std::to_string(i);
    // Each node differs through i; for example, i = 2 gives x = 20.2 and z = -2.
    node.position = {float(i) * 10.1f, 0.5f, -float(i)};
    node.orientation = {0.70710678f, 0.0f, 0.70710678f, 0.0f};
    node.scale = 1.0f + float(i) * 0.1f;
    // The two entities differ in their boolean and get the ids 2i and 2i+1, so node 3 holds ids 6
    // and 7.
    node.entities.push_back({"ent" + std::to_string(i) + "a", "chair.mesh", false, 2 * i});
    node.entities.push_back({"ent" + std::to_string(i) + "b", "table_bake.mesh", true, 2 * i + 1});
    return node;
}

inline Tessel::BakeEntityDesc givenBakeEntity(int id)
{
    Tessel::BakeEntityDesc e;
    e.entityName = "ent" + std::to_string(id);
    e.meshName = "table_bake.mesh";
    e.bakedMeshName = "table_bake.mesh";
    e.sourceMeshName = "table.mesh";
    e.id = id;
    e.materials.push_back({"a-b-0-wood", "table.material", {"wood.jpg", "grain.png"}, "lm0.jpg", "lm0.jpg", 1});
    // The second material has an empty list, empty strings and 0, so empty values are checked next
    // to filled ones.
    e.materials.push_back({"a-b-1-metal", "table.material", {}, "", "", 0});
    return e;
}

inline std::vector<Tessel::MaterialStruct> givenMaterials()
{
    // The first material pairs texture names once with equal members and once with different
    // members; the second has no pairs at all.
    return {
        {"chair/wood", "chair.material", {{"wood.jpg", "wood.jpg"}, {"grain.png", "grain2.png"}}},
        {"chair/cloth", "chair.material", {}},
    };
}
