#pragma once

#include <string>

#include "collab/UserRegInfo.h"

struct sqlite3;

namespace collab_server {

/// The server's accounts in an SQLite file: the registration fields, a salt and
/// the salted hash of the clear password. Never the password itself.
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

    /// Registers `info` whose password is already in clear; one of RegisterResult.
    int registerAccount(const collab::UserRegInfo& info, const std::string& clearPassword);
    /// True when the account exists and the password matches.
    bool checkPassword(const std::string& userName, const std::string& clearPassword);
    bool exists(const std::string& userName);

    const std::string& lastError() const { return error_; }

private:
    bool exec(const char* sql);

    sqlite3* db_ = nullptr;
    std::string error_;
};

} // namespace collab_server
