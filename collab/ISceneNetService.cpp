/*
 * Defines the scene service's message catalogue and starts it as a relay. registerMessages binds
 * each scene message class to its id on a connection. start hands that function to startWith
 * together with the ids to subscribe, so only those incoming ids are re-emitted.
 */
#include "collab/ISceneNetService.h"

#include "collab/MessageFactory.h"
#include "collab/SceneMessages.h"

namespace collab {

ISceneNetService::ISceneNetService() : NetEventRelay(kSceneChannel, "EditSceneService") {}

void ISceneNetService::registerMessages(yake::net::INetEventConnection& c)
{
    registerMessage<c2sEvtNetClientAddMsg>(c, kClientAdd);
    registerMessage<c2sEvtNetClientLeaveMsg>(c, kClientLeave);
    registerMessage<c2sEvtAddModelMsg>(c, kAddModel);
    registerMessage<c2sEvtRemoveModelMsg>(c, kRemoveModel);
    registerMessage<c2sEvtModelMoveMsg>(c, kMoveModel);
    registerMessage<c2sEvtModelScaleMsg>(c, kScaleModel);
    registerMessage<c2sEvtModelRotateMsg>(c, kRotateModel);
    registerMessage<c2sEvtModelPropertyChangeMsg>(c, kPropertyChange);
    registerMessage<c2sEvtModelLockAndUnlockMsg>(c, kLockRequest);
    registerMessage<s2cEvtAddModelMsg>(c, kAddedModel);
    registerMessage<s2cEvtAddModelConMsg>(c, kAddModelCon);
    registerMessage<s2cEvtRemoveModelMsg>(c, kRemovedModel);
    registerMessage<s2cEvtMoveModelMsg>(c, kMovedModel);
    registerMessage<s2cEvtClientAddSuccessMsg>(c, kClientAddSuccess);
    registerMessage<s2cEvtSceneDataMsg>(c, kSceneData);
    registerMessage<s2cEvtModelScaleMsg>(c, kScaledModel);
    registerMessage<s2cEvtModelRotateMsg>(c, kRotatedModel);
    registerMessage<s2cEvtModelPropertyChangeMsg>(c, kPropertyChanged);
    registerMessage<s2cEvtModelLockAndUnlockMsg>(c, kLockChanged);
    registerMessage<s2cEvtModelLockResultMsg>(c, kLockResult);
    registerMessage<EvtModelTextureChangeMsg>(c, kTextureChange);
}

void ISceneNetService::start(yake::net::IServiceHost& host)
{
    // The subscribed list holds the s2c ids and kTextureChange. The c2s ids are registered so
    // their events can be built, but they are not subscribed.
    startWith(host, "starting editscene service", registerMessages,
        {kAddedModel, kAddModelCon, kRemovedModel, kMovedModel, kClientAddSuccess, kSceneData, kScaledModel,
         kRotatedModel, kPropertyChanged, kLockChanged, kLockResult, kTextureChange});
}

} // namespace collab
