/*
 * Keeps accounts in one SQLite table, made with an index on the lowered e-mail when the file is
 * opened. A registration passes three steps in order: invalid checks the field bounds and control
 * bytes, taken looks for the name and then the e-mail, and only then is a row inserted with the
 * hash. A login reads the salt and hash back, verifies them, and writes a new hash when
 * PasswordHash reports the old one as outdated. Statement finalizes each query on every return
 * path, every value is bound rather than spliced into the SQL, and error_ holds the last SQLite
 * message.
 */
#include "tools/collab_server/AccountStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "tools/collab_server/FieldBounds.h"

namespace collab_server {

namespace {

/// A prepared statement that finalizes itself.
class Statement {
public:
    // A failed prepare leaves stmt_ null, which ok() reports; finalizing a null statement does
    // nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    bool ok() const { return stmt_ != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `s` may go away before step(); the explicit
    // size keeps any embedded zero bytes. Indexes start at 1.
    void bind(int i, const std::string& s) { sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); }
    int step() { return sqlite3_step(stmt_); }
    std::string text(int col) const
    {
        // A NULL column gives an empty string. The length comes from sqlite3_column_bytes, read
        // after the text call as SQLite requires.
        const unsigned char* t = sqlite3_column_text(stmt_, col);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string lowered(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool plainText(const std::string& s, std::size_t maxBytes)
{
    if (s.size() > maxBytes)
        return false;
    // Rejects bytes below 0x20 and DEL; bytes from 0x80 up pass, so multi-byte UTF-8 is allowed.
    return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

} // namespace

AccountStore::~AccountStore()
{
    close();
}

bool AccountStore::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied into error_ before it is freed.
        error_ = message ? message : "sqlite error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool AccountStore::open(const std::string& path)
{
    // Closing first means a second open() does not leak the earlier handle.
    close();
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        // sqlite3_open can hand back a handle even when it fails; its message is read before
        // close() releases it.
        error_ = db_ ? sqlite3_errmsg(db_) : "cannot open " + path;
        close();
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection, instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 2000);
    // Both CREATE statements carry IF NOT EXISTS, so opening a file that already holds accounts
    // changes nothing. sqlite3_exec runs both statements of the second string.
    bool ok = exec("PRAGMA journal_mode=WAL;") &&
              exec("CREATE TABLE IF NOT EXISTS accounts ("
                   " name TEXT PRIMARY KEY NOT NULL,"
                   " email TEXT NOT NULL,"
                   " email_key TEXT NOT NULL,"
                   " salt TEXT NOT NULL,"
                   " hash TEXT NOT NULL,"
                   " hint_question TEXT, hint_answer TEXT, full_name TEXT, position TEXT,"
                   " fixed_phone TEXT, mobile_phone TEXT, location1 TEXT, location2 TEXT, location3 TEXT,"
                   " street_address TEXT, post_code TEXT, company_name TEXT, industry TEXT, company_profile TEXT,"
                   " created TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);"
                   "CREATE INDEX IF NOT EXISTS accounts_email ON accounts(email_key);");
    if (!ok)
        close();
    return ok;
}

void AccountStore::close()
{
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

bool AccountStore::exists(const std::string& userName)
{
    Statement q(db_, "SELECT 1 FROM accounts WHERE name = ?1;");
    // A statement that cannot be prepared reads as "no such account".
    if (!q.ok())
        return false;
    q.bind(1, userName);
    return q.step() == SQLITE_ROW;
}

int AccountStore::invalid(const collab::UserRegInfo& info, std::string* why)
{
    std::string reason;
    const std::string over = FieldBounds::oversized(info);
    // Only the first failing check gives the reason: oversize, then empty, then control bytes. For
    // example, userName "bob\n" within bounds gives the control-byte reason.
    if (!over.empty())
        reason = "the " + over + " is too long";
    else if (info.userName.empty() || info.password.empty())
        reason = "no user name or no password";
    else if (!plainText(info.userName, FieldBounds::kLine) || !plainText(info.email, FieldBounds::kLine))
        reason = "a control byte in the user name or the e-mail";
    if (why)
        *why = reason;
    return reason.empty() ? 0 : kInvalid;
}

int AccountStore::taken(const collab::UserRegInfo& info)
{
    // The name is checked first, so when both name and e-mail are taken the result is kNameTaken.
    if (exists(info.userName))
        return kNameTaken;
    std::string emailKey = lowered(info.email);
    // An empty e-mail skips the lookup, so any number of accounts may have no e-mail.
    if (!emailKey.empty()) {
        Statement q(db_, "SELECT 1 FROM accounts WHERE email_key = ?1;");
        q.bind(1, emailKey);
        if (q.step() == SQLITE_ROW)
            return kEmailTaken;
    }
    return 0;
}

int AccountStore::registerAccount(const collab::UserRegInfo& info, const std::string& clearPassword)
{
    // invalid() must see the clear password so that its empty-password check applies; taken()
    // needs no password and gets `info`.
    collab::UserRegInfo withClear = info;
    withClear.password = clearPassword;
    if (!db_ || invalid(withClear))
        return kInvalid;
    if (int t = taken(info))
        return t;
    const std::string hash = PasswordHash::hash(clearPassword, cost_);
    // An empty hash from PasswordHash is refused as kInvalid; registerHashed then repeats both
    // checks.
    return hash.empty() ? kInvalid : registerHashed(withClear, hash);
}

int AccountStore::registerHashed(const collab::UserRegInfo& info, const std::string& hash)
{
    // Checked again: another registration may have taken the name meanwhile.
    if (!db_ || invalid(info) || hash.empty())
        return kInvalid;
    if (int t = taken(info))
        return t;
    // Nineteen columns are bound here; `created` takes its default.
    Statement ins(db_, "INSERT INTO accounts (name, email, email_key, salt, hash, hint_question, hint_answer,"
                       " full_name, position, fixed_phone, mobile_phone, location1, location2, location3,"
                       " street_address, post_code, company_name, industry, company_profile)"
                       " VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19);");
    if (!ins.ok())
        return kInvalid;
    // The order must match the column list. The salt slot is empty: new accounts carry no salt,
    // which credentials() reports as "" for an Argon2id hash.
    const std::vector<std::string> values = {info.userName,      info.email,        lowered(info.email),
                                             std::string(),      hash,              info.hintQuestion,
                                             info.hintAnswer,    info.fullName,     info.position,
                                             info.fixedPhone,    info.mobilePhone,  info.location1,
                                             info.location2,     info.location3,    info.streetAddress,
                                             info.postCode,      info.companyName,  info.industry,
                                             info.companyProfile};
    for (std::size_t i = 0; i < values.size(); ++i)
        ins.bind(static_cast<int>(i + 1), values[i]);
    // An insert that still races onto an existing name fails the primary key and ends here as
    // kInvalid with error_ set, not as kNameTaken.
    if (ins.step() != SQLITE_DONE) {
        error_ = sqlite3_errmsg(db_);
        return kInvalid;
    }
    return kRegistered;
}

bool AccountStore::credentials(const std::string& userName, std::string& salt, std::string& hash)
{
    if (!db_)
        return false;
    Statement q(db_, "SELECT salt, hash FROM accounts WHERE name = ?1;");
    if (!q.ok())
        return false;
    q.bind(1, userName);
    // On false, `salt` and `hash` are left as they were.
    if (q.step() != SQLITE_ROW)
        return false;
    salt = q.text(0);
    hash = q.text(1);
    return true;
}

bool AccountStore::replaceHash(const std::string& userName, const std::string& hash)
{
    if (!db_ || hash.empty())
        return false;
    // Blanking the salt makes the row read as a new-style hash from then on.
    Statement q(db_, "UPDATE accounts SET salt = '', hash = ?2 WHERE name = ?1;");
    if (!q.ok())
        return false;
    q.bind(1, userName);
    q.bind(2, hash);
    // True only when exactly one row changed, so an unknown user name gives false.
    return q.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool AccountStore::checkPassword(const std::string& userName, const std::string& clearPassword)
{
    std::string salt, hash;
    if (!credentials(userName, salt, hash) || !PasswordHash::verify(salt, hash, clearPassword))
        return false;
    // The rehash result is ignored, so the login succeeds either way; an empty new hash is refused
    // by replaceHash, which keeps the old one.
    if (PasswordHash::needsRehash(hash, cost_))
        replaceHash(userName, PasswordHash::hash(clearPassword, cost_));
    return true;
}

} // namespace collab_server
