#pragma once

#include "cad/Entity.h"

namespace VorIRI {

// A spline placeholder: no geometry, draws nothing.
class SPLine : public Entity {
public:
    SPLine(const std::string& name, int type, Block* block, const std::vector<TransParam>& stack)
        : Entity(name, type, block, stack) {}

    void draw(Canvas&) override {}
    void adjustPosition(int, int) override {}
    void adjustPosition(int, int, double, double, double) override {}
};

} // namespace VorIRI
