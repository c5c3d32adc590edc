#pragma once
#include <map>
#include <string>

// A resource's property record as the upload forms show and take it: the
// library's own data and the form's values by field key ("brand",
// "location1", "price", ...). The network side turns it into the record of
// the resource's kind (defaults for empty texts are the record's).
struct PropertyValues {
    int kind = 0;            // 1 house plan, 2 sample scene, 3 model, 4 picture
    std::string resourceName;
    std::string caption;
    int category = 0;
    int subFolder = -1;
    std::map<std::string, std::string> fields;
};
