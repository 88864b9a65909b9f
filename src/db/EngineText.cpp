#include "db/EngineText.h"

#include <QRegularExpression>

namespace db {

QString engineText(const QSqlError& e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

int nativeCode(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

QString quotedAfter(const QString& text, const QString& word)
{
    const QRegularExpression re(QRegularExpression::escape(word) + QStringLiteral("\\s+'([^']*)'"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString engineMessage(const QSqlError& error, const Dialect& dialect)
{
    const QString text = engineText(error);
    const QString meaning = dialect.meaning(error);
    if (meaning.isEmpty())
        return QStringLiteral("Greška baze: %1").arg(text);
    return QStringLiteral("%1\n(Poruka baze: %2)").arg(meaning, text);
}

QString openFailure(const QString& address, const QSqlError& error, const Dialect& dialect)
{
    // The driver's text names host and user, never the password.
    return QStringLiteral("Veza sa bazom %1 nije uspela. %2").arg(address, engineMessage(error, dialect));
}

} // namespace db
