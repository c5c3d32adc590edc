/*
 * Carries out the house part commands of the 3D view. Each command checks the node or runs its
 * dialog, changes the scene's house, and renders a frame. The texture commands also send the same
 * change to the other users, under a part id found by listing every model and part id on each
 * call.
 */
#include "scene3d/ui/HouseNodeCommands.h"

#include "house3d/CSurfaceMesh.h"
#include "house3d/IHouseMeshBackend.h"
#include "house3d/ui/CModifyTextureDlg.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ui/CSetMDlg.h"

#include <map>
#include <string>

namespace HouseNodeCommands {

namespace {

// The part's mesh when the node is a house part whose material exists.
HOUSE3D::CMesh* texturedPart(I3DScene& scene, yake::graphics::ISceneNode* node)
{
    // A node that is not a house entity, or whose name is not in the house table, has no part to
    // adjust.
    if (!node || !scene.isHouseEntity(node))
        return nullptr;
    const auto* part = scene.house().table().find(node->getName());
    if (!part)
        return nullptr;
    auto* surface = dynamic_cast<HOUSE3D::CSurfaceMesh*>(part->mesh);
    // A surface mesh whose backend lacks its material is refused, while other mesh kinds skip this
    // check.
    if (surface && surface->backend() && !surface->backend()->hasMaterial(surface->getName()))
        return nullptr;
    return part->mesh;
}

// The local id of a house part's node; -1 when it is none.
int partIdOf(I3DScene& scene, const yake::graphics::ISceneNode* node)
{
    std::map<std::string, int> models, parts;
    // Both id maps are rebuilt on each lookup, but only the parts map, keyed by node name, is
    // used.
    scene.listModelIds(models, parts);
    auto it = parts.find(node->getName());
    return it == parts.end() ? -1 : it->second;
}

} // namespace

bool adjustTexture(I3DScene& scene, yake::graphics::ISceneNode* node, QWidget* parent)
{
    float w = 0, h = 0, rotation = 0, u = 0, v = 0;
    HOUSE3D::CMesh* part = texturedPart(scene, node);
    // The tile size comes back in metres and is scaled into the dialog's units for the preset.
    if (!part || !scene.getPartTextureTransform(node, w, h, rotation, u, v))
        return false;
    CModifyTextureDlg dialog(parent);
    dialog.values.presetFromPart(w * HOUSE3D::TextureAdjustValues::kUnitsPerMetre,
                                 h * HOUSE3D::TextureAdjustValues::kUnitsPerMetre, rotation);
    dialog.updateEdits();
    if (runDialog(dialog) != QDialog::Accepted)
        return false;
    const HOUSE3D::TextureAdjustValues& d = dialog.values;
    // The dialog's sizes and rotation replace the part's, while its shifts are added to the
    // offsets read above. For example, offset u 0.2 with shift 0.1 gives 0.3.
    scene.setPartTextureTransform(node, d.horizontal, d.vertical, d.rotation, u + d.shiftU, v + d.shiftV);
    // The other users of a shared scene get the same tile (metres and degrees).
    scene.net().sendModelTextureChange(partIdOf(scene, node), part->getTextureName(), d.horizontal, d.vertical,
                                       d.rotation, u + d.shiftU, v + d.shiftV);
    scene.renderFrame();
    return true;
}

bool removeTexture(I3DScene& scene, yake::graphics::ISceneNode* node)
{
    if (!node || !scene.isHouseEntity(node))
        return false;
    // An empty texture name clears the part's picture locally.
    scene.house().setPartTexture(node->getName(), "");
    // An empty name removes the picture at the other users too.
    scene.net().sendModelTextureChange(partIdOf(scene, node), "", 0, 0, 0, 0, 0);
    scene.renderFrame();
    return true;
}

bool setReflectivity(I3DScene& scene, QWidget* parent)
{
    CSetMDlg dialog(parent);
    // The dialog opens showing the current factor and clamps what is entered into [0, 1].
    dialog.setValue(scene.house().reflectionFactor());
    if (runDialog(dialog) != QDialog::Accepted)
        return false;
    scene.house().setReflectionFactor(dialog.value);
    scene.renderFrame();
    return true;
}

} // namespace HouseNodeCommands
