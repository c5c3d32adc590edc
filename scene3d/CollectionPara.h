/*
 * A bus message that hands the 3D scene's graphics world to its receivers; the id defaults to
 * MSG_COLLECTION_READY and the world to null.
 */
#pragma once

#include "bus/MessageData.h"
#include "bus/MessageIds.h"

#include <memory>

namespace yake { namespace graphics { class IWorld; } }

// Carries the 3D scene's graphics world (ids 1001 and 1003).
class CollectionPara : public MessageData
{
public:
    explicit CollectionPara(int id = MSG_COLLECTION_READY,
                            std::shared_ptr<yake::graphics::IWorld> world = nullptr)
        : MessageData(id), world(std::move(world))
    {
    }

    std::shared_ptr<yake::graphics::IWorld> world;
};
