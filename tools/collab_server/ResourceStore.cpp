/*
 * Keeps resource records and packages in an SQLite file through a small Statement wrapper that
 * prepares, binds, steps and finalises one query per call. open creates the tables and indexes
 * when absent; every string is bound and read as a blob, and a package's needs list is stored as
 * one tab-joined blob. Package owners live in their own table, so usage queries count only
 * packages added with an owner. A query that fails to prepare, as on a closed store, makes its
 * method return false or zero counts.
 */
#include "tools/collab_server/ResourceStore.h"

#include <sqlite3.h>

namespace collab_server {

namespace {

class Statement {
public:
    // A failed prepare leaves stmt_ null, which ok() reports; sqlite3_finalize accepts null, so
    // the destructor needs no check.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    bool ok() const { return stmt_ != nullptr; }
    void bind(int i, const std::string& s)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so `s` need not outlive the statement;
        // strings go in as blobs, so SQL comparisons are byte for byte.
        sqlite3_bind_blob(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, int v) { sqlite3_bind_int(stmt_, i, v); }
    void bind(int i, std::uint64_t v) { sqlite3_bind_int64(stmt_, i, static_cast<sqlite3_int64>(v)); }
    int step() { return sqlite3_step(stmt_); }
    std::string text(int col) const
    {
        // A NULL column gives a null pointer and so an empty string; the length is read after the
        // blob so that it describes the bytes returned.
        const void* t = sqlite3_column_blob(stmt_, col);
        return t ? std::string(static_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    int integer(int col) const { return sqlite3_column_int(stmt_, col); }
    // Also reads the value of total(), which SQLite returns as a floating value, converted to an
    // integer.
    std::uint64_t count(int col) const { return static_cast<std::uint64_t>(sqlite3_column_int64(stmt_, col)); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : "\t") + n;
    return out;
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // Empty text yields no names; otherwise each tab ends one name, so "a\t\tb" gives "a", "", "b"
    // and a trailing tab adds an empty last name.
    while (!text.empty() && start <= text.size()) {
        auto tab = text.find('\t', start);
        out.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return out;
}

} // namespace

ResourceStore::~ResourceStore()
{
    close();
}

bool ResourceStore::open(const std::string& path)
{
    // Opening again closes the previous database first.
    close();
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        // sqlite3_open may leave a handle even when it fails; that handle holds the message and
        // must still be closed.
        error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
        close();
        return false;
    }
    // Waits up to 2 s on a database locked by another connection instead of failing at once.
    sqlite3_busy_timeout(db_, 2000);
    // IF NOT EXISTS lets open run on an existing file without changing its tables.
    const char* schema = "CREATE TABLE IF NOT EXISTS resource_records(name BLOB PRIMARY KEY, kind INTEGER, owner BLOB, "
                         "fields BLOB);"
                         "CREATE TABLE IF NOT EXISTS packages(name BLOB PRIMARY KEY, kind INTEGER, caption BLOB, "
                         "needs BLOB);"
                         "CREATE INDEX IF NOT EXISTS resource_records_owner ON resource_records(owner);"
                         "CREATE TABLE IF NOT EXISTS package_owners(name BLOB PRIMARY KEY, owner BLOB, bytes INTEGER);"
                         "CREATE INDEX IF NOT EXISTS package_owners_owner ON package_owners(owner);";
    char* message = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error_ = message ? message : "schema";
        sqlite3_free(message);
        close();
        return false;
    }
    return true;
}

void ResourceStore::close()
{
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

bool ResourceStore::putRecord(const std::string& name, int kind, const std::string& owner, const std::string& fields)
{
    int oldKind;
    std::string oldOwner, oldFields;
    // A missing record passes the ownership check; an existing one can only be replaced by the
    // same owner.
    if (record(name, oldKind, oldOwner, oldFields) && oldOwner != owner)
        return false;
    // OR REPLACE replaces the whole row, kind and fields included.
    Statement s(db_, "INSERT OR REPLACE INTO resource_records(name, kind, owner, fields) VALUES(?, ?, ?, ?)");
    if (!s.ok())
        return false;
    s.bind(1, name);
    s.bind(2, kind);
    s.bind(3, owner);
    s.bind(4, fields);
    return s.step() == SQLITE_DONE;
}

void ResourceStore::recordUsage(const std::string& owner, const std::string& except, std::uint64_t& count,
                                std::uint64_t& bytes)
{
    count = bytes = 0;
    // Leaving out `except` lets a caller size a replacement without counting the record it
    // replaces; total() gives 0 for no rows where sum() would give NULL.
    Statement s(db_, "SELECT count(*), total(length(fields)) FROM resource_records WHERE owner = ? AND name <> ?");
    if (!s.ok())
        return;
    s.bind(1, owner);
    s.bind(2, except);
    if (s.step() == SQLITE_ROW) {
        count = s.count(0);
        bytes = s.count(1);
    }
}

bool ResourceStore::record(const std::string& name, int& kind, std::string& owner, std::string& fields)
{
    Statement s(db_, "SELECT kind, owner, fields FROM resource_records WHERE name = ?");
    if (!s.ok())
        return false;
    s.bind(1, name);
    if (s.step() != SQLITE_ROW)
        return false;
    kind = s.integer(0);
    owner = s.text(1);
    fields = s.text(2);
    return true;
}

bool ResourceStore::addPackage(const Package& p)
{
    // OR IGNORE keeps the first package of a name; adding it again changes nothing yet still
    // returns true.
    Statement s(db_, "INSERT OR IGNORE INTO packages(name, kind, caption, needs) VALUES(?, ?, ?, ?)");
    if (!s.ok())
        return false;
    s.bind(1, p.name);
    s.bind(2, p.kind);
    s.bind(3, p.caption);
    s.bind(4, joined(p.needs));
    return s.step() == SQLITE_DONE;
}

bool ResourceStore::addPackage(const Package& p, const std::string& owner, std::uint64_t bytes)
{
    if (!addPackage(p))
        return false;
    // Likewise the first owner stays, and a later upload of the same name is not counted again.
    Statement s(db_, "INSERT OR IGNORE INTO package_owners(name, owner, bytes) VALUES(?, ?, ?)");
    if (!s.ok())
        return false;
    s.bind(1, p.name);
    s.bind(2, owner);
    s.bind(3, bytes);
    return s.step() == SQLITE_DONE;
}

void ResourceStore::packageUsage(const std::string& owner, std::uint64_t& count, std::uint64_t& bytes)
{
    count = bytes = 0;
    Statement s(db_, "SELECT count(*), total(bytes) FROM package_owners WHERE owner = ?");
    if (!s.ok())
        return;
    s.bind(1, owner);
    if (s.step() == SQLITE_ROW) {
        count = s.count(0);
        bytes = s.count(1);
    }
}

bool ResourceStore::package(const std::string& name, Package& out)
{
    Statement s(db_, "SELECT name, kind, caption, needs FROM packages WHERE name = ?");
    if (!s.ok())
        return false;
    s.bind(1, name);
    if (s.step() != SQLITE_ROW)
        return false;
    // `out` is only written when the name is found.
    out = {s.text(0), s.integer(1), s.text(2), split(s.text(3))};
    return true;
}

std::vector<ResourceStore::Package> ResourceStore::packages()
{
    std::vector<Package> out;
    // Names are blobs, so ORDER BY name sorts by bytes.
    Statement s(db_, "SELECT name, kind, caption, needs FROM packages ORDER BY name");
    while (s.ok() && s.step() == SQLITE_ROW)
        out.push_back({s.text(0), s.integer(1), s.text(2), split(s.text(3))});
    return out;
}

} // namespace collab_server
