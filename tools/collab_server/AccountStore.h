#pragma once

#include <string>

#include "collab/UserRegInfo.h"
#include "tools/collab_server/PasswordHash.h"

struct sqlite3;

namespace collab_server {

/// The server's accounts in an SQLite file: the registration fields and a hash
/// of the clear password (Argon2id; older accounts a salt and an iterated
/// SHA-256 until their next login). Never the password itself. A registration
/// is checked (bounds, names) before its password is hashed; the hashing can
/// run elsewhere (registerHashed, credentials and replaceHash).
class AccountStore {
public:
    enum RegisterResult { kRegistered = 1, kNameTaken = -1, kEmailTaken = -2, kInvalid = -3 };

    AccountStore() = default;
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    /// Opens (and on first use creates) the file; false with lastError() on failure.
    bool open(const std::string& path);
    void close();

    void setHashCost(const HashCost& cost) { cost_ = cost; }
    const HashCost& hashCost() const { return cost_; }

    /// kInvalid when a field is empty, too long or holds a control byte where
    /// it must not (`why` says which), else 0. Needs no password in clear:
    /// the scrambled one is as long.
    static int invalid(const collab::UserRegInfo& info, std::string* why = nullptr);
    /// kNameTaken or kEmailTaken when so, else 0.
    int taken(const collab::UserRegInfo& info);
    /// Stores `info` with a password hash made by PasswordHash; one of RegisterResult.
    int registerHashed(const collab::UserRegInfo& info, const std::string& hash);
    /// Registers `info` whose password is already in clear; one of RegisterResult.
    int registerAccount(const collab::UserRegInfo& info, const std::string& clearPassword);

    /// The stored salt ("" for an Argon2id hash) and hash of an account; false when unknown.
    bool credentials(const std::string& userName, std::string& salt, std::string& hash);
    /// Replaces an account's hash by a new Argon2id one.
    bool replaceHash(const std::string& userName, const std::string& hash);
    /// True when the account exists and the password matches; an old or
    /// outdated hash is replaced then.
    bool checkPassword(const std::string& userName, const std::string& clearPassword);
    bool exists(const std::string& userName);

    const std::string& lastError() const { return error_; }

private:
    bool exec(const char* sql);

    sqlite3* db_ = nullptr;
    HashCost cost_;
    std::string error_;
};

} // namespace collab_server
