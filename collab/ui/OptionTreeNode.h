#pragma once

#include <string>
#include <vector>

// A name with child nodes: the cascaded choice lists of the registration and
// upload forms. Copied deeply.
struct OptionTreeNode
{
    std::string name;
    std::vector<OptionTreeNode> children;
};
