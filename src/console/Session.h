#pragma once

#include "console/UserAccounts.h"
#include "db/Connection.h"

#include <memory>
#include <optional>

namespace console {

// What the console and its services share: the one database connection of the
// program and the signed-in user. Services keep it alive by a shared pointer,
// so that a service a module still holds never reaches freed memory; the
// console drops the connection itself when the program ends.
struct Session {
    std::unique_ptr<db::Connection> connection;
    std::optional<UserAccount> user;
};

} // namespace console
