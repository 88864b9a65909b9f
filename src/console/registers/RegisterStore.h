#pragma once

#include "console/registers/RegisterSpec.h"
#include "db/Error.h"

namespace db {
class Connection;
}

namespace console {

// A refusal of one field's value: the form puts the cursor on that field.
class FieldError : public db::Error {
public:
    FieldError(int field, const QString& message) : db::Error(message), m_field(field) {}
    int field() const { return m_field; }

private:
    int m_field;
};

// The records of one register: read, checked, written and deleted by the
// statements its spec gives. Values are one per spec field, in its order.
// Every database failure raises db::Error.
class RegisterStore {
public:
    using Values = QVector<QVariant>;

    RegisterStore(db::Connection& connection, RegisterSpec spec);

    const RegisterSpec& spec() const { return m_spec; }
    db::Connection& connection() const { return m_conn; }

    // The list: the key, then every field, one row per record.
    QString listSql() const;
    // A new record's values: active, everything else empty.
    Values defaults() const;
    // Raises db::Error when the record is gone.
    Values load(qint64 id) const;
    // Refuses a value the field does not take (FieldError); `id` is the
    // record's own key, excluded from the check for duplicates (0: a new one).
    // A code checked by its field's own rule is checked only where it differs
    // from `stored`, so that a record written before the rule stays editable.
    void check(const Values& values, qint64 id = 0, const Values& stored = {}) const;
    // Checks and writes; answers the new record's key.
    qint64 insert(const Values& values);
    void update(qint64 id, const Values& values);
    void setActive(qint64 id, bool active);
    // Deletes the record unless `usage` names uses of it: then it refuses,
    // listing them. `before` runs in the deletion's transaction first.
    void remove(qint64 id, const QStringList& usage, const std::function<void()>& before = {});
    // The record's name (its first field), for messages.
    QString nameOf(qint64 id) const;

private:
    QVariant bindable(int field, const QVariant& v) const;

    db::Connection& m_conn;
    RegisterSpec m_spec;
};

} // namespace console
