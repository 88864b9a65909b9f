#pragma once

#include <QByteArray>
#include <QString>

namespace console {

// Where a workstation keeps a secret, such as its database password, out of
// every file and setting of its own: the desktop's secret store, or in tests a
// fake one.
class SecretStore {
public:
    enum class Status { Found, NotFound, Unavailable };
    struct Secret {
        Status status = Status::NotFound;
        QByteArray value;
        QString error; // why the store could not be used (Unavailable)
    };

    virtual ~SecretStore() = default;
    virtual Secret read(const QString& key) = 0;
    // Throws db::Error when the store refuses it or does not run.
    virtual void write(const QString& key, const QByteArray& secret) = 0;
    // Forgetting a secret that is not there is no error.
    virtual void remove(const QString& key) = 0;
};

} // namespace console
