#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Tessel {

// An ordered list of records of one kind, each with a `name`. The order of
// adding is kept; element 0 is the resource's own record.
template <class Record>
class PropertyList {
public:
    void add(const Record& record) { mRecords.push_back(record); }

    // The first record of that name, or null.
    Record* find(const std::string& name)
    {
        for (Record& r : mRecords)
            if (r.name == name)
                return &r;
        return nullptr;
    }
    const Record* find(const std::string& name) const
    {
        return const_cast<PropertyList*>(this)->find(name);
    }

    Record& operator[](std::size_t i) { return mRecords.at(i); }
    const Record& operator[](std::size_t i) const { return mRecords.at(i); }
    std::size_t size() const { return mRecords.size(); }
    bool empty() const { return mRecords.empty(); }
    void clear() { mRecords.clear(); }

    typename std::vector<Record>::const_iterator begin() const { return mRecords.begin(); }
    typename std::vector<Record>::const_iterator end() const { return mRecords.end(); }

    bool operator==(const PropertyList& o) const { return mRecords == o.mRecords; }
    bool operator!=(const PropertyList& o) const { return !(*this == o); }

private:
    std::vector<Record> mRecords;
};

} // namespace Tessel
