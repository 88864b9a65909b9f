#include "host/TDBIniFile.h"

#include "db/Connection.h"
#include "host/HostTexts.h"

namespace host {

namespace {

// The width of the section and ident columns. Checked here so that a key too
// long is refused on every backend alike, not cut or refused by the server.
constexpr int keyWidth = 100;

void checkKey(const QString& section, const QString& ident)
{
    for (const QString* s : {&section, &ident})
        if (s->size() > keyWidth)
            throw db::Error(_CMN_SETTING_KEY_TOO_LONG.arg(keyWidth).arg(*s));
}

} // namespace

TDBIniFile::TDBIniFile(db::Connection& connection) : m_conn(connection) {}

QString TDBIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    checkKey(section, ident);
    const QVariant v = m_conn.scalar(QStringLiteral("SELECT value FROM settings WHERE section = :section AND ident = :ident"),
                                     {{QStringLiteral("section"), section}, {QStringLiteral("ident"), ident}});
    return v.isNull() ? defaultValue : v.toString();
}

int TDBIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    const QString text = ReadString(section, ident, QString());
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

void TDBIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    checkKey(section, ident);
    const QString sql = m_conn.dialect().upsert(QStringLiteral("settings"),
                                                {QStringLiteral("section"), QStringLiteral("ident"), QStringLiteral("value")},
                                                {QStringLiteral("section"), QStringLiteral("ident")});
    // A null QString would be bound as NULL and read back as missing; an empty
    // text is a value like any other.
    const QString stored = value.isNull() ? QStringLiteral("") : value;
    m_conn.execute(sql, {{QStringLiteral("section"), section}, {QStringLiteral("ident"), ident},
                         {QStringLiteral("value"), stored}});
}

void TDBIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

} // namespace host
