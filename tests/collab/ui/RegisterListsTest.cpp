// The registration form's lists from the upload configuration: the location
// tree in three cascaded levels, the questions, the industries.
#include <gtest/gtest.h>

#include "config/ConfigManager.h"
#include "collab/ui/RegisterDlg.h"
#include "collab/ui/UploadLists.h"
#include "platform/corelane/net/XmlSerializer.h"

#include <QComboBox>

namespace {

// Collects each item's text in order, so a combo's contents can be compared whole or searched.
QStringList entries(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

TEST(UploadLists, LocationTreeIsBuiltToAnyDepth)
{
    yake::data::dom::xml::XmlSerializer xml;
    // A nests three levels while D has none, so the builder must follow the nesting rather than a
    // fixed depth.
    ASSERT_TRUE(xml.parseText("<L><a name='A'><b name='B'><c name='C'/></b></a><a name='D'/></L>", false));
    OptionTreeNode root;
    // The tree is built from the document's first element, L; L's children become root's children.
    UploadLists::buildLocationTree(root, *xml.getDocumentNode()->getNodes().front());
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].name, "A");
    EXPECT_EQ(root.children[0].children[0].children[0].name, "C");
    EXPECT_TRUE(root.children[1].children.empty());

    OptionTreeNode missing;
    // A path that does not exist makes loadTree return false and leaves the node's name empty, not
    // set to the requested "world".
    EXPECT_FALSE(UploadLists::loadTree("no/such.xml", "world", missing));
    EXPECT_TRUE(missing.name.empty());
}

TEST(RegisterForm, ListsComeFromTheShippedConfigurationAndCascade)
{
    ConfigManager config("Main.cfg");
    RegisterDlg dialog;
    EXPECT_EQ(dialog.locationTree().name, "world");
    EXPECT_EQ(dialog.industryTree().name, "Root");

    QComboBox* level1 = dialog.combo(RegisterDlg::IDC_LOCATION1);
    QComboBox* level2 = dialog.combo(RegisterDlg::IDC_LOCATION2);
    QComboBox* level3 = dialog.combo(RegisterDlg::IDC_LOCATION3);
    // The shipped file has two top-level locations.
    EXPECT_EQ(entries(level1).size(), 2);
    // Level 2 holds the first location's children, level 3 those of its first child.
    EXPECT_TRUE(entries(level2).contains("北京市"));
    EXPECT_TRUE(entries(level3).contains("海淀区"));
    // Levels two and three are already filled from the first entries even though level one has no
    // selection.
    EXPECT_EQ(level1->currentIndex(), -1); // nothing selected
    EXPECT_EQ(entries(dialog.combo(RegisterDlg::IDC_QUESTION)).size(), 4);
    EXPECT_TRUE(entries(dialog.combo(RegisterDlg::IDC_INDUSTRY_GROUP)).contains("家具"));
    EXPECT_TRUE(entries(dialog.combo(RegisterDlg::IDC_INDUSTRY)).contains("客厅家具"));

    // Another first level refills level 2 and leaves level 3 until level 2 is chosen.
    const int other = level1->findText("其他国家和地区");
    ASSERT_GE(other, 0);
    // OnSelectLocation1 refills only level two; level three keeps its earlier entries until
    // OnSelectLocation2 picks a child.
    dialog.OnSelectLocation1(other);
    EXPECT_EQ(entries(level2), (QStringList{"新加坡", "马来西亚"}));
    EXPECT_TRUE(entries(level3).contains("海淀区"));
    dialog.OnSelectLocation2(level2->findText("马来西亚"));
    EXPECT_EQ(entries(level3), (QStringList{"吉隆坡", "槟城"}));

    const int building = dialog.combo(RegisterDlg::IDC_INDUSTRY_GROUP)->findText("建材");
    // Choosing a group refills the industry combo from that group's children.
    dialog.OnSelectIndustryGroup(building);
    EXPECT_TRUE(entries(dialog.combo(RegisterDlg::IDC_INDUSTRY)).contains("墙纸"));
}

TEST(RegisterForm, WithoutTheConfigurationTheListsStayEmpty)
{
    RegisterDlg dialog; // no configuration manager
    // With no manager, both the location and question combos are empty, and building the dialog
    // does not fail.
    EXPECT_EQ(dialog.combo(RegisterDlg::IDC_LOCATION1)->count(), 0);
    EXPECT_EQ(dialog.combo(RegisterDlg::IDC_QUESTION)->count(), 0);
}
