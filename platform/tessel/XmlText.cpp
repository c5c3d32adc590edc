/*
 * Turns numbers and number lists to and from text with std::to_chars and std::from_chars, and
 * offers the attribute, property-list and corner-list helpers that the serializers build on.
 * Writers append attributes or child elements, and readers return false on a missing attribute or
 * on text that is not wholly numbers.
 */
#include "platform/tessel/XmlText.h"

#include <charconv>
#include <cstring>

namespace Tessel {
namespace XmlText {

namespace {

// Only space, tab, newline and carriage return count as blanks, the same set toNumbers accepts
// after a number.
const char* skipBlanks(const char* p, const char* end)
{
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    return p;
}

// Parses blank-separated numbers into values, clearing it first; " 1 2 3 " gives {1, 2, 3}, and
// blank text gives an empty list. from_chars skips no blanks and takes no leading '+', so "+1"
// fails, and out-of-range values such as 4294967296 for a uint32 fail as well.
template <class T>
bool toNumbers(const char* text, std::vector<T>& values)
{
    values.clear();
    const char* p = text;
    const char* end = text + std::strlen(text);
    for (p = skipBlanks(p, end); p != end; p = skipBlanks(p, end)) {
        T v{};
        auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc())
            return false;
        // A number must end at a blank or the end of the text.
        if (r.ptr != end && *r.ptr != ' ' && *r.ptr != '\t' && *r.ptr != '\n' && *r.ptr != '\r')
            return false;
        values.push_back(v);
        p = r.ptr;
    }
    return true;
}

// Parses the whole text as one number with no blanks allowed, so "5 " and " 5" fail, and so does
// empty text.
template <class T>
bool toNumber(const char* text, T& value)
{
    const char* end = text + std::strlen(text);
    T v{};
    auto r = std::from_chars(text, end, v);
    if (r.ec != std::errc() || r.ptr != end || text == end)
        return false;
    value = v;
    return true;
}

} // namespace

// to_chars without a format gives the shortest form, and 32 chars hold any float or long long.
std::string fromFloat(float value)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string fromInt(long long value)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

bool toFloat(const char* text, float& value) { return toNumber(text, value); }
// The target is an int, so a value written by fromInt outside the int range does not read back.
bool toInt(const char* text, int& value) { return toNumber(text, value); }

// Joins the values with single blanks and no trailing blank: {1, 2.5} gives "1 2.5", and a count
// of zero gives an empty string.
std::string fromFloats(const float* values, std::size_t count)
{
    std::string out;
    out.reserve(count * 10);
    char buf[32];
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        auto r = std::to_chars(buf, buf + sizeof buf, values[i]);
        out.append(buf, r.ptr);
    }
    return out;
}

bool toFloats(const char* text, std::vector<float>& values) { return toNumbers(text, values); }

std::string fromUInts(const std::vector<std::uint32_t>& values)
{
    std::string out;
    out.reserve(values.size() * 6);
    char buf[16];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ' ';
        auto r = std::to_chars(buf, buf + sizeof buf, values[i]);
        out.append(buf, r.ptr);
    }
    return out;
}

bool toUInts(const char* text, std::vector<std::uint32_t>& values) { return toNumbers(text, values); }

void setString(pugi::xml_node& node, const char* name, const std::string& value)
{
    // append_attribute always adds a new attribute, so setting a name twice leaves two attributes,
    // and the readers' lookup finds the first one.
    node.append_attribute(name).set_value(value.c_str());
}

void setFloat(pugi::xml_node& node, const char* name, float value)
{
    node.append_attribute(name).set_value(fromFloat(value).c_str());
}

void setInt(pugi::xml_node& node, const char* name, long long value)
{
    node.append_attribute(name).set_value(fromInt(value).c_str());
}

bool getString(const pugi::xml_node& node, const char* name, std::string& value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    value = a.value();
    return true;
}

bool getFloat(const pugi::xml_node& node, const char* name, float& value)
{
    pugi::xml_attribute a = node.attribute(name);
    return a && toFloat(a.value(), value);
}

bool getInt(const pugi::xml_node& node, const char* name, int& value)
{
    pugi::xml_attribute a = node.attribute(name);
    return a && toInt(a.value(), value);
}

// Only the exact texts 1 and 0 are accepted, so true, false or 01 fail.
bool getBool(const pugi::xml_node& node, const char* name, bool& value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    if (std::strcmp(a.value(), "1") == 0)
        value = true;
    else if (std::strcmp(a.value(), "0") == 0)
        value = false;
    else
        return false;
    return true;
}

bool getPoint3(const pugi::xml_node& node, const char* name, Point3& value)
{
    pugi::xml_attribute a = node.attribute(name);
    std::vector<float> v;
    if (!a || !toFloats(a.value(), v) || v.size() != 3)
        return false;
    value = Point3{v[0], v[1], v[2]};
    return true;
}

void setPoint3(pugi::xml_node& node, const char* name, const Point3& value)
{
    const float v[3] = {value.x, value.y, value.z};
    node.append_attribute(name).set_value(fromFloats(v, 3).c_str());
}

void writeProperties(pugi::xml_node& parent, const PropertyMap& properties)
{
    pugi::xml_node list = parent.append_child("properties");
    for (const auto& kv : properties) {
        pugi::xml_node p = list.append_child("property");
        setString(p, "key", kv.first);
        setString(p, "value", kv.second);
    }
}

// Clears properties first; a missing properties element leaves them empty and returns true, while
// a property lacking a key or a value fails the read.
bool readProperties(const pugi::xml_node& parent, PropertyMap& properties)
{
    properties.clear();
    for (pugi::xml_node p : parent.child("properties").children("property")) {
        std::string key, value;
        if (!getString(p, "key", key) || !getString(p, "value", value))
            return false;
        properties[key] = value;
    }
    return true;
}

// std::map iterates in ascending key order, so the corners are written sorted by key whatever
// order they were inserted in.
void writeCorners(pugi::xml_node& parent, const char* element, const std::map<int, Point3>& corners)
{
    pugi::xml_node list = parent.append_child(element);
    for (const auto& kv : corners) {
        pugi::xml_node c = list.append_child("corner");
        setInt(c, "key", kv.first);
        setPoint3(c, "point", kv.second);
    }
}

// Clears corners first; a corner lacking a key or a three-float point fails the read, and a
// repeated key keeps the last point.
bool readCorners(const pugi::xml_node& parent, const char* element, std::map<int, Point3>& corners)
{
    corners.clear();
    for (pugi::xml_node c : parent.child(element).children("corner")) {
        int key = 0;
        Point3 point;
        if (!getInt(c, "key", key) || !getPoint3(c, "point", point))
            return false;
        corners[key] = point;
    }
    return true;
}

} // namespace XmlText
} // namespace Tessel
