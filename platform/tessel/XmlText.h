#pragma once

#include "platform/tessel/Point3.h"
#include "platform/tessel/PropertyMap.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tessel {

// Number and list texts of the document format, independent of the locale.
// Floats are written in the shortest form that reads back to the same bits.
namespace XmlText {

std::string fromFloat(float value);
std::string fromInt(long long value);
bool toFloat(const char* text, float& value);
bool toInt(const char* text, int& value);

// Lists of numbers separated by single blanks.
std::string fromFloats(const float* values, std::size_t count);
bool toFloats(const char* text, std::vector<float>& values);
std::string fromUInts(const std::vector<std::uint32_t>& values);
bool toUInts(const char* text, std::vector<std::uint32_t>& values);

// Attributes. The readers fail when the attribute is missing or malformed.
void setString(pugi::xml_node& node, const char* name, const std::string& value);
void setFloat(pugi::xml_node& node, const char* name, float value);
void setInt(pugi::xml_node& node, const char* name, long long value);
bool getString(const pugi::xml_node& node, const char* name, std::string& value);
bool getFloat(const pugi::xml_node& node, const char* name, float& value);
bool getInt(const pugi::xml_node& node, const char* name, int& value);
bool getBool(const pugi::xml_node& node, const char* name, bool& value);

bool getPoint3(const pugi::xml_node& node, const char* name, Point3& value);
void setPoint3(pugi::xml_node& node, const char* name, const Point3& value);

// <properties><property key=".." value=".."/>...</properties>
void writeProperties(pugi::xml_node& parent, const PropertyMap& properties);
bool readProperties(const pugi::xml_node& parent, PropertyMap& properties);

// <element><corner key="k" point="x y z"/>...</element>
void writeCorners(pugi::xml_node& parent, const char* element, const std::map<int, Point3>& corners);
bool readCorners(const pugi::xml_node& parent, const char* element, std::map<int, Point3>& corners);

} // namespace XmlText
} // namespace Tessel
