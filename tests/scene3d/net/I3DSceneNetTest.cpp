// The client side of the model locks: what each of the user's edits sends,
// and what waits for the lock.
#include "tests/scene3d/net/NetFixture.h"

#include <cmath>

using namespace collab;
using yake::math::Quaternion;
using yake::math::Vector3;

using SceneNet = NetFixture;

// tryLock answers -1 without sending when another client holds the model or the model has no net
// id, 1 when it sends a lock request, and 0 while that request is still out.
TEST_F(SceneNet, TryLockAnswersByState)
{
    model(1, 10);
    model(2, 20);
    // Client 7 announces a lock on net id 20, so local model 2 counts as held elsewhere before
    // anything is asked.
    lockedElsewhere(20, true);
    EXPECT_EQ(net.tryLock(2), -1);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(net.tryLock(1), 1);
    EXPECT_EQ(net.tryLock(1), 0); // pending: no second request
    // A single message, the lock request, shows that the second tryLock sent nothing.
    EXPECT_EQ(sentIds(), (std::vector<int>{57}));
    EXPECT_TRUE(sentAt<LockMsg>(0).lock);
    EXPECT_EQ(sentAt<LockMsg>(0).clientId, 5);
    EXPECT_TRUE(net.isLocked(1));

    // operator[] creates model 3 in the scene without mapIds, so the client knows no net id for
    // it.
    scene.models[3];
    EXPECT_EQ(net.tryLock(3), -1) << "no net id before 48";
    EXPECT_EQ(sent.size(), 1u);

    EXPECT_EQ(net.checkEditable(2), -1);
    // Once inactive, isLocked(1) turns false and the earlier foreign lock on net id 20 no longer
    // blocks model 2.
    net.setActive(false);
    EXPECT_EQ(net.tryLock(2), 1) << "alone: everything may be edited";
    EXPECT_FALSE(net.isLocked(1));
    EXPECT_EQ(net.checkEditable(2), 1) << "the lock of a session left behind holds nothing";
}

// The grant arrives in the middle of the drag; nothing beyond the request goes out until
// finishDrag returns 1 and sends the move and then the unlock.
TEST_F(SceneNet, DragGrantedDuringDragAnnouncesAtTheEnd)
{
    model(1, 10, {1, 0, 0});
    ASSERT_EQ(net.tryLock(1), 1);
    scene.models[1].position = {4, 0, 0};
    net.sendMove(1, false);
    lockResult(10, true);
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Held);
    EXPECT_EQ(sent.size(), 1u) << "the drag announces its edits itself";
    EXPECT_EQ(net.finishDrag(1), 1);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 44, 57}));
    // from is the position the model had when the lock was asked for, not the position of some
    // later step.
    EXPECT_EQ(sentAt<MoveModelMsg>(1).from, Vector3(1, 0, 0));
    EXPECT_EQ(sentAt<MoveModelMsg>(1).to, Vector3(4, 0, 0));
    EXPECT_FALSE(sentAt<LockMsg>(2).lock);
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Free);
}

// Here finishDrag runs before any answer; it still returns 1, and the grant then sends move,
// rotate and unlock in that order.
TEST_F(SceneNet, DragEndingBeforeTheGrantWaitsThenUnlocks)
{
    model(1, 10, {1, 0, 0});
    net.tryLock(1);
    scene.models[1].position = {2, 0, 0};
    net.sendMove(1, false);
    const Quaternion turn = Quaternion::fromAngleAxis(0.5f, {0, 1, 0});
    scene.rotateModel(1, turn);
    net.sendRotate(1, false, turn);
    EXPECT_EQ(net.finishDrag(1), 1);
    EXPECT_EQ(sentIds(), (std::vector<int>{57})) << "the unlock waits for the grant";
    lockResult(10, true);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 44, 46, 57}));
    EXPECT_EQ(sentAt<MoveModelMsg>(1).to, Vector3(2, 0, 0));
    // Only y is compared because the turn is about the y axis, leaving x at zero.
    EXPECT_NEAR(sentAt<RotateModelMsg>(2).orientation.y, turn.y, 1e-6);
    EXPECT_FALSE(sentAt<LockMsg>(3).lock);
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Free);
}

// Two 0.3 turns about y accumulate in the record as one 0.6 turn; the refusal then puts back the
// starting position (1,2,3) and the identity orientation.
TEST_F(SceneNet, RefusalPutsPoseAndTurnBack)
{
    model(1, 10, {1, 2, 3});
    net.tryLock(1);
    const Quaternion turn = Quaternion::fromAngleAxis(0.3f, {0, 1, 0});
    for (int i = 0; i < 2; ++i) {
        scene.rotateModel(1, turn);
        net.sendRotate(1, false, turn);
    }
    scene.models[1].position = {9, 9, 9};
    net.sendMove(1, false);
    // Two turns compose about the same axis.
    const Quaternion both = Quaternion::fromAngleAxis(0.6f, {0, 1, 0});
    // Comparing w and y is enough, since a y-axis turn leaves x and z at zero.
    EXPECT_NEAR(net.record(1)->rotation.w, both.w, 1e-5);
    EXPECT_NEAR(net.record(1)->rotation.y, both.y, 1e-5);
    net.finishDrag(1);
    lockResult(10, false);
    EXPECT_EQ(scene.models[1].position, Vector3(1, 2, 3));
    EXPECT_NEAR(scene.models[1].orientation.w, 1, 1e-5);
    EXPECT_NEAR(scene.models[1].orientation.y, 0, 1e-5);
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Refused);
    EXPECT_EQ(sentIds(), (std::vector<int>{57})) << "no unlock after a refusal";
    // While the record is Refused, finishDrag and checkEditable both answer -1, so the drag stops
    // editing.
    EXPECT_EQ(net.finishDrag(1), -1);
    EXPECT_EQ(net.checkEditable(1), -1);
}

// sendScale on a free model asks for the lock itself and stores factor 2 in the record without
// touching the scene; at the grant 0.5 times 2 gives the scale 1 that is applied and sent,
// followed by the unlock.
TEST_F(SceneNet, ScaleWaitsForTheLockItAsksFor)
{
    model(1, 10);
    scene.models[1].scale = 0.5f;
    net.sendScale(1, 2);
    EXPECT_EQ(sentIds(), (std::vector<int>{57}));
    EXPECT_TRUE(net.record(1)->scalePending);
    EXPECT_FLOAT_EQ(net.record(1)->scaleFactor, 2);
    EXPECT_FLOAT_EQ(scene.models[1].scale, 0.5f);
    lockResult(10, true);
    EXPECT_FLOAT_EQ(scene.models[1].scale, 1);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 45, 57}));
    EXPECT_FLOAT_EQ(sentAt<ScaleModelMsg>(1).scale, 1);

    // With client 7 holding net id 10, sendScale neither sends nor queues anything, so the count
    // stays at 3.
    lockedElsewhere(10, true);
    net.sendScale(1, 3);
    EXPECT_EQ(sent.size(), 3u) << "held elsewhere: dropped";
}

// requestLock and releaseLock frame edits made before the grant; the second sendRotate, with true
// and the identity, adds no message of its own, so one rotate, one property change, one scale and
// the unlock follow the request.
TEST_F(SceneNet, PropertiesGoAfterTheTurnBeforeTheScale)
{
    model(1, 10);
    net.requestLock(1);
    const Quaternion turn = Quaternion::fromAngleAxis(0.2f, {0, 1, 0});
    net.sendRotate(1, false, turn);
    net.sendRotate(1, true, Quaternion::IDENTITY);
    net.sendProperties(1, false, true);
    net.sendScale(1, 2);
    net.releaseLock(1);
    lockResult(10, true);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 46, 55, 45, 57}));
    // sendProperties(1, false, true) reaches the wire as castShadows false and isStatic true, and
    // the same values reach the scene.
    EXPECT_TRUE(sentAt<PropertyChangeMsg>(2).isStatic);
    EXPECT_FALSE(sentAt<PropertyChangeMsg>(2).castShadows);
    EXPECT_FALSE(scene.models[1].shadow);
    EXPECT_TRUE(scene.models[1].isStatic);
}

// With the lock already held, sendRemove sends the removal at once and drops the model and its net
// id, and releaseLock then sends no unlock.
TEST_F(SceneNet, DeleteHeldAtOnceOrAfterTheGrant)
{
    model(1, 10);
    net.requestLock(1);
    lockResult(10, true); // in operation: held
    net.sendRemove(1);
    net.releaseLock(1);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 43}));
    EXPECT_FALSE(scene.hasModel(1));
    // netIdOf failing shows that the local-to-net mapping went with the model.
    int netId = 0;
    EXPECT_FALSE(net.netIdOf(1, netId));

    // The log is cleared so the second half counts only model 2's messages.
    sent.clear();
    model(2, 20);
    // Here the request is still out, so the removal waits and the model stays until the grant.
    net.requestLock(2);
    net.sendRemove(2);
    net.releaseLock(2);
    EXPECT_TRUE(scene.hasModel(2));
    lockResult(20, true);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 43})) << "the server frees a removed model's lock";
    EXPECT_FALSE(scene.hasModel(2));
}

TEST_F(SceneNet, AddAndTextureChange)
{
    scene.models[3] = {{1, 2, 3}, Quaternion::IDENTITY, 2, true, false};
    // Adding needs no lock: one message carries the local id, the resource name and the model's
    // current scale of 2.
    net.sendAdd(3, "sofa");
    ASSERT_EQ(sentIds(), (std::vector<int>{42}));
    EXPECT_EQ(sentAt<AddModelMsg>(0).modelId, 3);
    EXPECT_EQ(sentAt<AddModelMsg>(0).resourceName, "sofa");
    EXPECT_FLOAT_EQ(sentAt<AddModelMsg>(0).scale, 2);

    net.sendModelTextureChange(40, "brick.jpg", 1, 1, 0, 0, 0);
    EXPECT_EQ(sent.size(), 1u) << "a part without a net id sends nothing";
    // Texture changes go by part id and need a mapped net id; an empty texture name is still sent.
    net.mapIds(40, 400);
    net.sendModelTextureChange(40, "", 1, 2, 0, 0, 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sentAt<EvtModelTextureChangeMsg>(1).netId, 400);
    EXPECT_EQ(sentAt<EvtModelTextureChangeMsg>(1).texture.textureName, "");

    // Inactive, sendAdd sends nothing, as the unchanged count of 2 shows.
    net.setActive(false);
    net.sendAdd(3, "sofa");
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(SceneNet, RefusalAfterTheWinnersLockStillPutsBack)
{
    // The server tells the others of the winner's lock before it refuses here.
    model(1, 10, {1, 0, 0});
    net.tryLock(1);
    scene.models[1].position = {6, 0, 0};
    net.sendMove(1, false);
    const Quaternion turn = Quaternion::fromAngleAxis(0.4f, {0, 1, 0});
    scene.rotateModel(1, turn);
    net.sendRotate(1, false, turn);
    lockedElsewhere(10, true);
    // The foreign lock came first; the refusal after it still leaves the model at (1,0,0) and the
    // record Refused.
    lockResult(10, false);
    EXPECT_EQ(scene.models[1].position, Vector3(1, 0, 0));
    EXPECT_NEAR(scene.models[1].orientation.y, 0, 1e-5);
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Refused);
    lockResult(10, true); // a second answer is ignored
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Refused);
    // Only after client 7 lets go does tryLock send a fresh request and answer 1.
    lockedElsewhere(10, false);
    EXPECT_EQ(net.tryLock(1), 1);
}

TEST_F(SceneNet, AnnouncedDragIsNotTakenBackByALaterLock)
{
    // Once a drag's move and turn went out, another client's lock later on
    // must leave the model where everybody has it.
    model(1, 10, {1, 0, 0});
    net.tryLock(1);
    lockResult(10, true);
    ASSERT_EQ(net.record(1)->state, ModelNetRecord::Held);
    scene.models[1].position = {4, 0, 0};
    net.sendMove(1, false);
    const Quaternion turn = Quaternion::fromAngleAxis(0.5f, {0, 1, 0});
    scene.rotateModel(1, turn);
    net.sendRotate(1, false, turn);
    // With the lock held, finishDrag announces move and turn and unlocks, leaving the record Free.
    net.finishDrag(1);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 44, 46, 57}));
    // This foreign lock comes after our announcement, so the model keeps (4,0,0) and our turn.
    lockedElsewhere(10, true);
    EXPECT_EQ(scene.models[1].position, Vector3(4, 0, 0));
    EXPECT_NEAR(scene.models[1].orientation.y, turn.y, 1e-6);
}

TEST_F(SceneNet, WinnersMoveBetweenItsLockAndOurRefusalStands)
{
    // The server tells of the winner's lock, relays its move, then refuses us:
    // only our own drag is taken back, the winner's move stays.
    model(1, 10, {1, 0, 0});
    net.tryLock(1);
    scene.models[1].position = {6, 0, 0};
    net.sendMove(1, false);
    const Quaternion turn = Quaternion::fromAngleAxis(0.4f, {0, 1, 0});
    scene.rotateModel(1, turn);
    net.sendRotate(1, false, turn);
    lockedElsewhere(10, true);
    // The foreign lock alone rolls our unannounced drag back to (1,0,0) and the identity at once,
    // before any refusal.
    EXPECT_EQ(scene.models[1].position, Vector3(1, 0, 0));
    EXPECT_NEAR(scene.models[1].orientation.y, 0, 1e-6);
    s2cEvtMoveModelMsg moved;
    moved.clientId = 7;
    moved.netId = 10;
    moved.to = {8, 0, 0};
    deliver(moved);
    s2cEvtModelRotateMsg turned;
    turned.clientId = 7;
    turned.netId = 10;
    turned.orientation = Quaternion::fromAngleAxis(1.0f, {0, 1, 0});
    deliver(turned);
    net.finishDrag(1);
    // The refusal restores nothing further: the winner's (8,0,0) and its turn stand, and only the
    // lock request was ever sent.
    lockResult(10, false);
    EXPECT_EQ(scene.models[1].position, Vector3(8, 0, 0));
    EXPECT_NEAR(scene.models[1].orientation.y, turned.orientation.y, 1e-6);
    EXPECT_EQ(sentIds(), (std::vector<int>{57}));
}

TEST_F(SceneNet, SecondDragWhileTheRequestIsOutKeepsTheLockUntilItEnds)
{
    // A drag ended before the answer, and a second one began: the grant goes
    // to the second drag, whose end announces the last position and unlocks.
    model(1, 10, {1, 0, 0});
    net.tryLock(1);
    scene.models[1].position = {2, 0, 0};
    net.sendMove(1, false);
    net.finishDrag(1);
    // The request is still out, so the new drag gets 0 and shares it.
    EXPECT_EQ(net.tryLock(1), 0);
    scene.models[1].position = {5, 0, 0};
    net.sendMove(1, false);
    lockResult(10, true);
    // The grant falls inside the second drag, so nothing goes out yet and the record turns Held.
    EXPECT_EQ(sentIds(), (std::vector<int>{57}));
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Held);
    net.finishDrag(1);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 44, 57}));
    // Only the last position (5,0,0) is announced; the first drag's end at (2,0,0) is never sent
    // on its own.
    EXPECT_EQ(sentAt<MoveModelMsg>(1).to, Vector3(5, 0, 0));
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Free);
}

TEST_F(SceneNet, ScaleWaitingWhenADragTakesTheGrantGoesOutAtOnce)
{
    model(1, 10, {1, 0, 0});
    net.sendScale(1, 2);
    // The drag joins the request that sendScale made, so tryLock answers 0 rather than sending
    // again.
    EXPECT_EQ(net.tryLock(1), 0) << "a drag while the scale's request is out";
    lockResult(10, true);
    // At the grant the waiting scale goes out and applies at once (1 times 2), but the unlock
    // waits for the drag.
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 45}));
    EXPECT_FLOAT_EQ(sentAt<ScaleModelMsg>(1).scale, 2);
    EXPECT_FLOAT_EQ(scene.models[1].scale, 2);
    net.finishDrag(1);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 45, 57}));
}

TEST_F(SceneNet, AnotherLocksAndLetsGoWhileOurRequestIsOut)
{
    // The other's lock and unlock both come before our answer: the drag
    // goes on waiting, and the grant announces it and unlocks.
    model(1, 10, {1, 0, 0});
    net.tryLock(1);
    const Quaternion turn = Quaternion::fromAngleAxis(0.3f, {0, 1, 0});
    scene.rotateModel(1, turn);
    net.sendRotate(1, false, turn);
    lockedElsewhere(10, true);
    lockedElsewhere(10, false);
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Requested);
    EXPECT_NEAR(scene.models[1].orientation.y, 0, 1e-6) << "taken back at the other's lock";
    scene.rotateModel(1, turn);
    net.sendRotate(1, false, turn);
    EXPECT_EQ(net.finishDrag(1), 1);
    EXPECT_EQ(sentIds(), (std::vector<int>{57}));
    lockResult(10, true);
    // Only the second turn is sent, because the first was rolled back at the other's lock.
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 46, 57}));
    EXPECT_NEAR(sentAt<RotateModelMsg>(1).orientation.y, turn.y, 1e-6);
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Free);
}

TEST_F(SceneNet, DragEndedWhileHeldElsewhereGivesALateGrantBack)
{
    model(1, 10, {1, 0, 0});
    net.tryLock(1);
    lockedElsewhere(10, true);
    // Held elsewhere, finishDrag answers -1 and ends the drag; the grant that comes later is
    // answered only with an unlock.
    EXPECT_EQ(net.finishDrag(1), -1);
    lockedElsewhere(10, false);
    lockResult(10, true);
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 57}));
    EXPECT_FALSE(sentAt<LockMsg>(1).lock) << "no lock left held";
    EXPECT_EQ(net.record(1)->state, ModelNetRecord::Free);
}

TEST_F(SceneNet, TakenBackToTheLastMoveOfAnotherNotToTheRequestsStart)
{
    // Our request waits while one client locks, moves and lets go, and a
    // third then takes the lock: our drag goes back to the first one's move.
    model(1, 10, {1, 0, 0});
    net.tryLock(1);
    lockedElsewhere(10, true);
    s2cEvtMoveModelMsg moved;
    moved.clientId = 7;
    moved.netId = 10;
    moved.to = {8, 0, 0};
    deliver(moved);
    lockedElsewhere(10, false);
    // This move is made after the first client let go and before the third took the lock.
    scene.models[1].position = {9, 0, 0};
    net.sendMove(1, false);
    lockedElsewhere(10, true);
    // The third's lock rolls us back to (8,0,0), the last relayed move, not to (1,0,0) where our
    // request began.
    EXPECT_EQ(scene.models[1].position, Vector3(8, 0, 0));
    lockResult(10, false);
    EXPECT_EQ(scene.models[1].position, Vector3(8, 0, 0));
}

TEST_F(SceneNet, ARefusedDragStaysEndedWhenTheWinnerLetsGo)
{
    // Lock, refusal and unlock may all come between two mouse steps: the
    // drag must still see that it lost, or its further steps go unannounced.
    model(1, 10, {1, 0, 0});
    net.tryLock(1);
    lockedElsewhere(10, true);
    lockResult(10, false);
    lockedElsewhere(10, false);
    EXPECT_EQ(net.checkEditable(1), -1);
    EXPECT_EQ(net.finishDrag(1), -1);
    EXPECT_FALSE(net.isLocked(1));
    // After the refusal and the winner's unlock the record no longer counts as locked, so the
    // second 57 in the log is this new request.
    EXPECT_EQ(net.tryLock(1), 1) << "a new drag asks again";
    EXPECT_EQ(sentIds(), (std::vector<int>{57, 57}));
}

TEST_F(SceneNet, TheHoldersLastEditsBeforeOurAnswerLeaveOurWaitingDragOnTop)
{
    // Refused once, we ask again while the other still holds the model (we
    // no longer know it does): its last move and turn and its unlock come
    // before our answer. Granted, our drag is announced and stays ours;
    // refused, we stand where the other put the model, as everybody does.
    const Quaternion ours = Quaternion::fromAngleAxis(0.3f, {0, 1, 0});
    const Quaternion theirs = Quaternion::fromAngleAxis(1.0f, {0, 1, 0});
    // Each pass uses its own local and net ids and clears the log, so the refused pass does not
    // inherit the granted pass's state.
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "granted" : "refused");
        const int local = granted ? 1 : 2, netId = granted ? 10 : 11;
        model(local, netId, {1, 0, 0});
        sent.clear();
        net.tryLock(local);
        scene.models[local].position = {6, 0, 0};
        net.sendMove(local, false);
        scene.rotateModel(local, ours);
        net.sendRotate(local, false, ours);
        net.finishDrag(local);
        s2cEvtMoveModelMsg moved;
        moved.clientId = 7;
        moved.netId = netId;
        moved.to = {8, 0, 0};
        deliver(moved);
        s2cEvtModelRotateMsg turned;
        turned.clientId = 7;
        turned.netId = netId;
        turned.orientation = theirs;
        deliver(turned);
        lockedElsewhere(netId, false);
        lockResult(netId, granted);
        const Vector3 place = granted ? Vector3(6, 0, 0) : Vector3(8, 0, 0);
        // Granted, our turn is reapplied on top of the holder's, giving theirs * ours, and our
        // position replaces its move; refused, the holder's pose stands.
        const Quaternion turn = granted ? theirs * ours : theirs;
        EXPECT_EQ(scene.models[local].position, place);
        EXPECT_NEAR(scene.models[local].orientation.y, turn.y, 1e-6);
        if (granted) {
            ASSERT_EQ(sentIds(), (std::vector<int>{57, 44, 46, 57}));
            EXPECT_EQ(sentAt<MoveModelMsg>(1).to, place) << "what the others take";
            EXPECT_NEAR(sentAt<RotateModelMsg>(2).orientation.y, turn.y, 1e-6);
        } else {
            EXPECT_EQ(sentIds(), (std::vector<int>{57}));
        }
    }
}
