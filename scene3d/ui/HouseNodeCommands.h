#pragma once

class I3DScene;
class QWidget;
namespace yake { namespace graphics { class ISceneNode; } }

// The 3D view's commands on a house part, for its context menu: adjust the
// texture in the texture dialog, remove the picture, and the floor
// reflectivity dialog. Dialogs run through the dialog runner.
namespace HouseNodeCommands {

// "墙纸地板调整": the dialog preset from the part; on OK lengths and rotation
// replace the part's, shifts add to its offsets. False when nothing was
// shown (not a house part, no material) or the dialog was cancelled.
bool adjustTexture(I3DScene& scene, yake::graphics::ISceneNode* node, QWidget* parent);
// "删除墙纸地板": the part's picture removed; false for a node that is no house part.
bool removeTexture(I3DScene& scene, yake::graphics::ISceneNode* node);
// "地面反光度设置": the dialog preset with the current factor; false when cancelled.
bool setReflectivity(I3DScene& scene, QWidget* parent);

} // namespace HouseNodeCommands
