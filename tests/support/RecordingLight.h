/*
 * Stands in for a scene light in tests: each setter stores its argument in a public field and each
 * getter returns it. A test can drive the light through ILight and then read the fields directly
 * to check what the code under test asked for.
 */
#pragma once

// A light of the recording graphics world.

#include "platform/corelane/ILight.h"

#include <array>
#include <string>

namespace recording {

class RecordingLight : public yake::graphics::ILight
{
public:
    explicit RecordingLight(std::string name) : name(std::move(name)) {}

    std::string getName() const override { return name; }
    void setType(int t) override { type = t; }
    int getType() const override { return type; }
    void setDiffuseColor(const yake::math::Color& c) override { diffuse = c; }
    yake::math::Color getDiffuseColor() const override { return diffuse; }
    void setSpecularColor(const yake::math::Color& c) override { specular = c; }
    yake::math::Color getSpecularColor() const override { return specular; }
    void setDirection(const yake::math::Vector3& d) override { direction = d; }
    yake::math::Vector3 getDirection() const override { return direction; }
    void setAttenuation(yake::math::Real range, yake::math::Real c, yake::math::Real l, yake::math::Real q) override
    {
        // Stored in argument order, range at index 0 and c, l, q at 1 to 3. All four read zero
        // until the first call.
        attenuation = {range, c, l, q};
    }
    void setEnabled(bool on) override { enabled = on; }
    bool isEnabled() const override { return enabled; }
    void setCastShadows(bool on) override { castShadows = on; }
    bool getCastShadows() const override { return castShadows; }

    std::string name;
    int type = LT_POINT;
    yake::math::Color diffuse, specular;
    yake::math::Vector3 direction;
    std::array<yake::math::Real, 4> attenuation{};
    // A new light starts disabled but casting shadows.
    bool enabled = false, castShadows = true;
};

} // namespace recording
