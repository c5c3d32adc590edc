// Each kind of description lists its files in order, once each, with the
// folder ids of their types.
#include "LibraryFixture.h"

#include "resource_library/ModelObjectProperty.h"
#include "platform/tessel/Serialize2DFileDesc.h"

using namespace testlib;

namespace {

// Adds no members: each test gets the fixture's fresh working folder, an open library and the
// description writers.
class ModelObjectPropertyTest : public LibraryFixture {};

// Pairs the two parallel vectors from getFiles, names and folder ids, index by index, so one
// comparison checks order, duplicates and ids together; ids is read at every index of names.
ResourceFileList filesOf(const ModelObjectProperty& p)
{
    std::vector<std::string> names;
    std::vector<int> ids;
    p.getFiles(names, ids);
    ResourceFileList out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out.push_back({names[i], ids[i]});
    return out;
}

}  // namespace

TEST_F(ModelObjectPropertyTest, PictureModelPlanAndScene)
{
    auto mag = openLibrary();
    // The object type 12 given here is what getObjectType must report back; the kind comes out as
    // Picture whatever the type.
    const std::string picDesc = addPicture("wall.jpg", 12);
    const std::string modelDesc = addModel("chair.mesh", 3, {{"wood", {"oak.jpg", "grain.png"}}, {"seat", {"oak.jpg"}}});
    ASSERT_TRUE(mag->registry().registerLocal(picDesc, "wall.jpg"));
    ASSERT_TRUE(mag->registry().registerLocal(modelDesc, "chair.mesh"));

    auto pic = mag->registry().getResourceProperty("wall.jpg");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->getObjectType(), 12);
    EXPECT_EQ(pic->getKind(), ModelObjectProperty::Picture);
    EXPECT_EQ(pic->getCaption(), "caption wall.jpg");
    // The thumbnail path keeps the whole resource name and appends ".jpg", so "wall.jpg" gives
    // "wall.jpg.jpg".
    EXPECT_EQ(pic->getSmallPicPath(), "thumbs/wall.jpg.jpg");
    EXPECT_EQ(pic->getRenderDescFile(), "");
    // A picture lists its own file under Pic and its thumbnail under SmallPic; it has no render
    // description to list.
    EXPECT_EQ(filesOf(*pic), (ResourceFileList{{"wall.jpg", Pic}, {"wall.jpg.jpg", SmallPic}}));

    auto model = mag->registry().getResourceProperty("chair.mesh");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->getKind(), ModelObjectProperty::FurnitureModel);
    EXPECT_EQ(model->getRenderDescFile(), "chair.mesh.render.xml");
    // A model lists its mesh, its render description, then each material's script followed by that
    // material's textures in the given order, and its thumbnail last; "oak.jpg" appears once
    // although both materials name it.
    EXPECT_EQ(filesOf(*model), (ResourceFileList{{"chair.mesh", Mesh},
                                                 {"chair.mesh.render.xml", Desc},
                                                 {"wood.material", Script},
                                                 {"oak.jpg", Texture},
                                                 {"grain.png", Texture},
                                                 {"seat.material", Script},
                                                 {"chair.mesh.png", SmallPic}}));

    // The plan description is written directly rather than through the fixture, so it carries no
    // picture key and the object type arrives as the text "10001".
    Tessel::Serialize2DFileDesc plan("desc/flat.desc.xml");
    plan.add2DFileName("flat", "flat.plan");
    plan.addProperty("objectType", "10001");
    ASSERT_TRUE(plan.save());
    ASSERT_TRUE(mag->registry().registerLocal("flat.desc.xml", "flat.plan"));
    auto house = mag->registry().getResourceProperty("flat.plan");
    ASSERT_TRUE(house);
    EXPECT_EQ(house->getKind(), ModelObjectProperty::HousePlan);
    EXPECT_EQ(house->getObjectType(), 10001);
    EXPECT_EQ(house->getSmallPicPath(), "") << "no pic key";
    EXPECT_EQ(filesOf(*house), (ResourceFileList{{"flat.plan", Plan}}));

    // A scene lists its own file, then its thumbnail, then each model it uses under the Mesh id.
    ASSERT_TRUE(mag->registry().registerLocal(addScene("room.scene", {"chair.mesh"}), "room.scene"));
    auto scene = mag->registry().getResourceProperty("room.scene");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getKind(), ModelObjectProperty::SampleScene);
    EXPECT_EQ(scene->getObjectType(), 2);
    EXPECT_EQ(scene->getRenderDescFile(), "");
    EXPECT_EQ(filesOf(*scene), (ResourceFileList{{"room.scene", Folder::Scene},
                                                 {"room.scene.jpg", SmallPic},
                                                 {"chair.mesh", Mesh}}));
}

TEST_F(ModelObjectPropertyTest, UnreadableDescriptionGivesNullAndIsCached)
{
    auto mag = openLibrary();
    // Malformed XML still registers; only reading the description fails, and getResourceProperty
    // then returns null, as it does for a name never registered.
    writeFile("desc/bad.xml", "<not closed");
    ASSERT_TRUE(mag->registry().registerLocal("bad.xml", "bad"));
    EXPECT_EQ(mag->registry().getResourceProperty("bad"), nullptr);
    EXPECT_EQ(mag->registry().getResourceProperty("missing"), nullptr);
    // Replacing a cached description leaves earlier holders with a valid object.
    ASSERT_TRUE(mag->registry().registerLocal(addPicture("p.jpg", 4), "p.jpg"));
    // held keeps the object read from the first description (type 4); registering a new
    // description with type 5 under the same name must leave held valid and unchanged, while a
    // fresh lookup returns type 5.
    auto held = mag->registry().getResourceProperty("p.jpg");
    ASSERT_TRUE(mag->registry().registerLocal(addPicture("p.jpg", 5), "p.jpg"));
    EXPECT_EQ(held->getObjectType(), 4);
    EXPECT_EQ(mag->registry().getResourceProperty("p.jpg")->getObjectType(), 5);
}
