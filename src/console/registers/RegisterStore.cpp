#include "console/registers/RegisterStore.h"

#include "db/Connection.h"
#include "db/Texts.h"

#include <QLocale>
#include <QSqlQuery>

namespace console {

RegisterStore::RegisterStore(db::Connection& connection, RegisterSpec spec) : m_conn(connection), m_spec(std::move(spec)) {}

QString RegisterStore::listSql() const
{
    QStringList columns{m_spec.key};
    for (const RegisterField& f : m_spec.fields)
        columns << f.column;
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), m_spec.table);
}

RegisterStore::Values RegisterStore::defaults() const
{
    Values v(m_spec.fields.size());
    const int active = m_spec.indexOf(QStringLiteral("active"));
    if (active >= 0)
        v[active] = true;
    return v;
}

RegisterStore::Values RegisterStore::load(qint64 id) const
{
    QSqlQuery q = m_conn.exec(listSql() + QStringLiteral(" WHERE %1 = :id").arg(m_spec.key), {{QStringLiteral("id"), id}});
    if (!q.next())
        throw db::Error(db::texts::RecordChanged);
    Values v(m_spec.fields.size());
    for (int i = 0; i < v.size(); ++i) {
        v[i] = q.value(i + 1);
        if (m_spec.fields[i].kind == RegisterField::Kind::Flag)
            v[i] = v[i].toBool();
    }
    return v;
}

void RegisterStore::check(const Values& values, qint64 id, const Values& stored) const
{
    for (int i = 0; i < m_spec.fields.size(); ++i) {
        const RegisterField& f = m_spec.fields[i];
        const QVariant& v = values.value(i);
        const bool empty = v.isNull() || (f.kind == RegisterField::Kind::Text && v.toString().trimmed().isEmpty());
        if (empty) {
            if (f.required)
                throw FieldError(i, db::texts::FieldRequired.arg(f.label));
            continue;
        }
        switch (f.kind) {
        case RegisterField::Kind::Text: {
            const QString text = v.toString();
            if (f.size > 0 && text.size() > f.size)
                throw FieldError(i, db::texts::FieldTooLong.arg(f.label).arg(f.size));
            const bool unchanged = i < stored.size() && stored[i].toString().trimmed() == text.trimmed();
            if (f.check && !unchanged) {
                const QString refusal = f.check(text.trimmed());
                if (!refusal.isEmpty())
                    throw FieldError(i, refusal);
            }
            break;
        }
        case RegisterField::Kind::Number:
        case RegisterField::Kind::Amount: {
            const double d = v.toDouble();
            if (d < f.minimum || d > f.maximum)
                throw FieldError(i, QStringLiteral("Vrednost polja „%1“ mora biti između %2 i %3.")
                                        .arg(f.label, QLocale().toString(f.minimum), QLocale().toString(f.maximum)));
            break;
        }
        case RegisterField::Kind::Flag:
            break;
        }
        if (f.unique) {
            // Compared as the user reads them: "Staklo" and "staklo " are one product.
            QSqlQuery q = m_conn.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 <> :id")
                                          .arg(m_spec.key, f.column, m_spec.table),
                                      {{QStringLiteral("id"), id}});
            const QString mine = v.toString().trimmed();
            while (q.next())
                if (q.value(1).toString().trimmed().compare(mine, Qt::CaseInsensitive) == 0)
                    throw FieldError(i, QStringLiteral("Već postoji zapis sa vrednošću „%1“ u polju „%2“.").arg(mine, f.label));
        }
    }
}

QVariant RegisterStore::bindable(int field, const QVariant& v) const
{
    const RegisterField& f = m_spec.fields[field];
    switch (f.kind) {
    case RegisterField::Kind::Text: {
        const QString t = v.toString().trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case RegisterField::Kind::Number:
    case RegisterField::Kind::Amount:
        return v.isNull() ? QVariant() : QVariant(v.toDouble());
    case RegisterField::Kind::Flag:
        return v.toBool() ? 1 : 0;
    }
    return v;
}

qint64 RegisterStore::insert(const Values& values)
{
    check(values);
    QStringList columns, names;
    db::Params params;
    if (m_spec.fixedKey) {
        columns << m_spec.key;
        names << QStringLiteral(":key");
        params.append({QStringLiteral("key"), *m_spec.fixedKey});
    }
    for (int i = 0; i < m_spec.fields.size(); ++i) {
        columns << m_spec.fields[i].column;
        names << QStringLiteral(":v%1").arg(i);
        params.append({QStringLiteral("v%1").arg(i), bindable(i, values.value(i))});
    }
    QSqlQuery q = m_conn.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(m_spec.table, columns.join(QStringLiteral(", ")), names.join(QStringLiteral(", "))),
                              params);
    return m_spec.fixedKey ? *m_spec.fixedKey : q.lastInsertId().toLongLong();
}

void RegisterStore::update(qint64 id, const Values& values)
{
    check(values, id, load(id));
    QStringList sets;
    db::Params params;
    for (int i = 0; i < m_spec.fields.size(); ++i) {
        sets << QStringLiteral("%1 = :v%2").arg(m_spec.fields[i].column).arg(i);
        params.append({QStringLiteral("v%1").arg(i), bindable(i, values.value(i))});
    }
    params.append({QStringLiteral("id"), id});
    const int n = m_conn.execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(m_spec.table, sets.join(QStringLiteral(", ")), m_spec.key), params);
    // MariaDB counts only rows whose values changed; a row that is there but
    // unchanged is no loss.
    if (n == 0 && m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(m_spec.table, m_spec.key),
                                {{QStringLiteral("id"), id}})
                          .toLongLong()
            == 0)
        throw db::Error(db::texts::RecordChanged);
}

void RegisterStore::setActive(qint64 id, bool active)
{
    m_conn.execute(QStringLiteral("UPDATE %1 SET active = :a WHERE %2 = :id").arg(m_spec.table, m_spec.key),
                   {{QStringLiteral("a"), active ? 1 : 0}, {QStringLiteral("id"), id}});
}

QString RegisterStore::nameOf(qint64 id) const
{
    return m_conn
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(m_spec.fields.first().column, m_spec.table, m_spec.key),
                {{QStringLiteral("id"), id}})
        .toString();
}

void RegisterStore::remove(qint64 id, const QStringList& usage, const std::function<void()>& before)
{
    if (!usage.isEmpty()) {
        QString text = QStringLiteral("„%1“ ne može da se obriše jer se koristi:\n").arg(nameOf(id));
        for (const QString& line : usage)
            text += QStringLiteral("• ") + line + QLatin1Char('\n');
        if (m_spec.indexOf(QStringLiteral("active")) >= 0)
            text += QStringLiteral("\nMožete ga označiti kao neaktivnog: tada se više ne nudi pri izboru.");
        throw db::Error(text.trimmed());
    }
    db::Connection::Transaction tx(m_conn);
    if (before)
        before();
    m_conn.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(m_spec.table, m_spec.key), {{QStringLiteral("id"), id}});
    tx.commit();
}

} // namespace console
