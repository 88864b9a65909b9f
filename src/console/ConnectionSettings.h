#pragma once

#include "db/Connection.h"

#include <QString>
#include <optional>

class QSettings;

namespace console {

// The database a workstation works on, as it is saved in the user's settings:
// the embedded one, or an account on a server. Never a password.
struct ConnectionSettings {
    bool server = false;
    QString host = QStringLiteral("localhost");
    int port = 0; // 0: the server's own
    QString socket;
    QString database = QStringLiteral("vindra");
    QString user;

    // Nullopt when nothing was saved yet.
    static std::optional<ConnectionSettings> load(QSettings& settings);
    void save(QSettings& settings) const;
    // The URL as DatabaseSetup takes it: empty for the embedded database.
    // Throws db::Error when a server's fields are incomplete.
    QString url() const;
    // The settings of a URL given on the command line.
    static ConnectionSettings fromUrl(const db::ConnectionUrl& url);
    // The name of a server account's password in the secret store.
    static QString secretKey(const db::ConnectionUrl& url);

    friend bool operator==(const ConnectionSettings&, const ConnectionSettings&) = default;
};

} // namespace console
