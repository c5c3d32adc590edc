// XML files read into nodes: children in document order, string attributes,
// and a failed parse that says where it broke.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/corelane/net/XmlSerializer.h"
#include "tests/support/TempFolder.h"

using yake::data::dom::xml::XmlSerializer;

// The comment inside root must not count as a child, so root has three children rather than four.
TEST(XmlSerializer, ReadsChildrenInOrderWithAttributes)
{
    TempFolder folder;
    const std::string path = folder.file("list.xml");
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<root>\n"
                           "  <item name=\"风格\" value=\"现代\"/>\n"
                           "  <item name=\"b\" value=\"2\"><sub name=\"c\"/></item>\n"
                           "  <!-- a comment -->\n"
                           "  <other>text</other>\n"
                           "</root>\n";
    XmlSerializer xml;
    // Streaming lastError into the assertion shows why the parse failed.
    ASSERT_TRUE(xml.parse(path, false)) << xml.lastError();
    auto doc = xml.getDocumentNode();
    // The document node is a wrapper whose only child is the root element.
    ASSERT_EQ(doc->getNodes().size(), 1u);
    auto root = doc->getNodes()[0];
    EXPECT_EQ(root->getName(), "root");
    ASSERT_EQ(root->getNodes().size(), 3u);
    // Non-ASCII attribute values must come back byte for byte as they were written in the UTF-8
    // file.
    EXPECT_EQ(root->getNodes()[0]->getAttributeValueAs("name"), "风格");
    EXPECT_EQ(root->getNodes()[0]->getAttributeValueAs("value"), "现代");
    // An absent attribute reads as an empty string, not as a failure.
    EXPECT_EQ(root->getNodes()[0]->getAttributeValueAs("missing"), "");
    EXPECT_EQ(root->getNodes()[1]->getNodes()[0]->getAttributeValueAs("name"), "c");
    EXPECT_EQ(root->getNodes()[2]->getName(), "other");
    // For an element with text content, getValue returns that text.
    EXPECT_EQ(root->getNodes()[2]->getValue(), "text");
}

TEST(XmlSerializer, FailsOnBrokenOrMissingFiles)
{
    XmlSerializer xml;
    EXPECT_FALSE(xml.parse("/nonexistent/list.xml", false));
    EXPECT_FALSE(xml.lastError().empty());
    // The item element is never closed, and the error text must report an offset.
    EXPECT_FALSE(xml.parseText("<root><item></root>", false));
    EXPECT_NE(xml.lastError().find("offset"), std::string::npos);
    // After a failed parse, no document node is left behind.
    EXPECT_EQ(xml.getDocumentNode(), nullptr);
}
