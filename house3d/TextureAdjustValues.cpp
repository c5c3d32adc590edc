/*
 * Keeps the texture adjustment dialog's values in metres and degrees and converts them to and from
 * the boxes' texts and a part's transform in scene units. A dialog session runs presetFromPart,
 * then horizontalChanged or verticalChanged as boxes are edited, then accept and applyToPart.
 * Every text goes through parse, which holds the C locale, and every text produced goes through
 * format. All methods read and write the public fields, so a box that fails to parse leaves the
 * fields from earlier boxes already overwritten.
 */
#include "house3d/TextureAdjustValues.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace HOUSE3D {

std::string TextureAdjustValues::format(float value)
{
    std::ostringstream out;
    // The classic locale keeps the decimal separator a point whatever the program's global locale,
    // so parse can read back what format writes.
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(6);
    out << value;
    return out.str();
}

bool TextureAdjustValues::parse(const std::string& text, float& value)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float v = 0;
    in >> v;
    // Leading whitespace is skipped by the extraction; an empty or non-numeric text fails here and
    // `value` keeps its old contents.
    if (in.fail())
        return false;
    in >> std::ws;
    // Only trailing whitespace may follow the number: "1.5 " passes, "1.5m" fails, and an
    // overflowing text fails the finiteness test.
    if (!in.eof() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

void TextureAdjustValues::presetFromPart(float width, float height, float rotationDegrees)
{
    // Scene units become metres: a width of 25 units gives 25 / 62.5 = 0.4 m.
    horizontal = width / kUnitsPerMetre;
    vertical = height / kUnitsPerMetre;
    rotation = rotationDegrees;
    shiftU = 0;
    shiftV = 0;
    // A zero height makes this non-finite; horizontalChanged and verticalChanged then return
    // nothing rather than divide by it.
    proportion = horizontal / vertical;
}

bool TextureAdjustValues::readAll(const Texts& texts, std::string* bad)
{
    struct Field {
        const std::string* text;
        float* value;
        const char* box;
    };
    const Field before[] = {{&texts.horizontal, &horizontal, "1005"},
                            {&texts.vertical, &vertical, "1006"},
                            {&texts.rotation, &rotation, "1007"}};
    for (const Field& f : before)
        if (!parse(*f.text, *f.value)) {
            if (bad)
                *bad = f.box;
            return false;
        }
    // The checkbox is taken only after the three lengths parse, in the exchange order, so a
    // failure among them leaves keepProportion as it was.
    keepProportion = texts.keepProportion;
    const Field after[] = {{&texts.shiftU, &shiftU, "1008"}, {&texts.shiftV, &shiftV, "1010"}};
    for (const Field& f : after)
        if (!parse(*f.text, *f.value)) {
            if (bad)
                *bad = f.box;
            return false;
        }
    return true;
}

std::optional<std::string> TextureAdjustValues::horizontalChanged(const Texts& texts)
{
    // The first test uses the stored checkbox state; after readAll the state just read from the
    // texts is tested again.
    if (!keepProportion || active != Horizontal)
        return std::nullopt;
    if (!readAll(texts) || !keepProportion)
        return std::nullopt;
    if (!(std::isfinite(proportion) && proportion > 0))
        return std::nullopt;
    // With proportion 2 and a horizontal text of "1", vertical becomes 0.5 and the returned text
    // is "0.500000".
    vertical = horizontal / proportion;
    return format(vertical);
}

std::optional<std::string> TextureAdjustValues::verticalChanged(const Texts& texts)
{
    if (!keepProportion || active != Vertical)
        return std::nullopt;
    if (!readAll(texts) || !keepProportion)
        return std::nullopt;
    if (!(std::isfinite(proportion) && proportion > 0))
        return std::nullopt;
    horizontal = vertical * proportion;
    return format(horizontal);
}

bool TextureAdjustValues::accept(const Texts& texts, std::string* why)
{
    std::string bad;
    if (!readAll(texts, &bad)) {
        if (why)
            *why = "请输入一个数字。";
        return false;
    }
    // Lengths are in metres and must lie in (0, 100]; a NaN cannot reach here because parse
    // refuses non-finite values.
    for (float length : {horizontal, vertical})
        if (!(length > 0.0f) || length > kMaxLength) {
            if (why)
                *why = "请输入大于0且不大于100的长度。";
            return false;
        }
    if (rotation < -kMaxRotation)
        rotation = -kMaxRotation;
    if (rotation > kMaxRotation)
        rotation = kMaxRotation;
    return true;
}

void TextureAdjustValues::applyToPart(float currentU, float currentV, float& width, float& height,
                                      float& rotationDegrees, float& offsetU, float& offsetV) const
{
    width = horizontal * kUnitsPerMetre;
    height = vertical * kUnitsPerMetre;
    rotationDegrees = rotation;
    // The shift in metres adds to the current offset: currentU 125 and shiftU 0.5 give (2 + 0.5) *
    // 62.5 = 156.25.
    offsetU = (currentU / kUnitsPerMetre + shiftU) * kUnitsPerMetre;
    offsetV = (currentV / kUnitsPerMetre + shiftV) * kUnitsPerMetre;
}

} // namespace HOUSE3D
