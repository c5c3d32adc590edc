#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace collab_server {

/// The server's resources in its SQLite file: one property record per resource
/// (kind, owning account, the record's wire fields) and the stored, checked
/// packages (kind, caption, the resources a scene needs).
class ResourceStore {
public:
    struct Package {
        std::string name;
        int kind = 0;
        std::string caption;
        std::vector<std::string> needs;
    };

    ResourceStore() = default;
    ~ResourceStore();
    ResourceStore(const ResourceStore&) = delete;
    ResourceStore& operator=(const ResourceStore&) = delete;

    bool open(const std::string& path);
    void close();

    /// Stores a record; false (nothing changed) when another account owns the name.
    bool putRecord(const std::string& name, int kind, const std::string& owner, const std::string& fields);
    /// How many records `owner` holds and their bytes, not counting the record `except`.
    void recordUsage(const std::string& owner, const std::string& except, std::uint64_t& count, std::uint64_t& bytes);
    bool record(const std::string& name, int& kind, std::string& owner, std::string& fields);

    bool addPackage(const Package& p);
    /// The same, counted against the account that uploaded it (`bytes` on disk).
    bool addPackage(const Package& p, const std::string& owner, std::uint64_t bytes);
    /// How many stored packages `owner` uploaded and their bytes.
    void packageUsage(const std::string& owner, std::uint64_t& count, std::uint64_t& bytes);
    bool package(const std::string& name, Package& out);
    std::vector<Package> packages();

    const std::string& lastError() const { return error_; }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

} // namespace collab_server
