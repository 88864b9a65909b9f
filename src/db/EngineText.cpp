#include "db/EngineText.h"

#include <QRegularExpression>

namespace db {

namespace {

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

// The quoted name after a word in the engine's text: "user 'ana'@'x'" gives ana.
QString quotedAfter(const QString& text, const QString& word)
{
    const QRegularExpression re(QRegularExpression::escape(word) + QStringLiteral("\\s+'([^']*)'"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString duplicate()
{
    return QStringLiteral("Takav zapis već postoji: vrednost mora biti jedinstvena.");
}

QString sqliteMeaning(const QSqlError& e, const QString& text)
{
    const int code = nativeCode(e);
    // Extended codes carry the primary code in their low byte.
    const int primary = code < 0 ? -1 : code & 0xff;
    const auto has = [&](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
    if (primary == 19 && has("UNIQUE"))
        return duplicate();
    if (primary == 5 || primary == 6 || has("database is locked") || has("database table is locked"))
        return QStringLiteral("Baza je zauzeta: drugi program ili radna stanica upravo upisuje u nju. "
                              "Radnja nije izvršena; pokušajte ponovo.");
    if (primary == 8 || has("readonly database"))
        return QStringLiteral("Datoteka baze je samo za čitanje: izmena nije upisana.");
    if (primary == 13 || has("database or disk is full"))
        return QStringLiteral("Disk je pun: izmena nije upisana.");
    if (primary == 11 || has("malformed"))
        return QStringLiteral("Datoteka baze je oštećena.");
    if (primary == 26 || has("file is not a database"))
        return QStringLiteral("Datoteka nije baza podataka ovog programa.");
    if (primary == 14 || has("unable to open database file"))
        return QStringLiteral("Datoteka baze ne može da se otvori (putanja ili dozvole).");
    if (primary == 10 || has("disk i/o error"))
        return QStringLiteral("Greška pri čitanju ili upisu datoteke baze.");
    return {};
}

QString mariadbMeaning(const QSqlError& e, const QString& text)
{
    switch (nativeCode(e)) {
    case 1062:
        return duplicate();
    case 1045: {
        const QString user = quotedAfter(text, QStringLiteral("user"));
        return QStringLiteral("Server baze je odbio prijavu%1: pogrešno korisničko ime ili lozinka.")
            .arg(user.isEmpty() ? QString() : QStringLiteral(" korisnika „%1“").arg(user));
    }
    case 1044:
        return QStringLiteral("Nalog na serveru nema pristup bazi „%1“.").arg(quotedAfter(text, QStringLiteral("database")));
    case 1142:
    case 1143:
        return QStringLiteral("Nalog na serveru nema pravo na ovu radnju; izmena nije upisana.");
    case 1290:
    case 1836:
        return QStringLiteral("Server baze radi samo za čitanje: izmena nije upisana.");
    case 1049:
        return QStringLiteral("Baza „%1“ ne postoji na serveru.").arg(quotedAfter(text, QStringLiteral("database")));
    case 2002:
    case 2003:
    case 2005:
        return QStringLiteral("Server baze nije dostupan: nije pokrenut, ili adresa nije dobra.");
    case 1040:
        return QStringLiteral("Server baze ima previše otvorenih veza; pokušajte malo kasnije.");
    case 1205:
    case 1213:
        return QStringLiteral("Iste podatke upravo menja druga radna stanica. Radnja nije izvršena; pokušajte ponovo.");
    case 1021:
    case 1114:
        return QStringLiteral("Na serveru baze nema mesta: izmena nije upisana.");
    default:
        return {};
    }
}

} // namespace

QString engineMessage(const QSqlError& error, Dialect dialect)
{
    const QString text = engineText(error);
    const QString meaning = dialect == Dialect::SQLite ? sqliteMeaning(error, text) : mariadbMeaning(error, text);
    if (meaning.isEmpty())
        return QStringLiteral("Greška baze: %1").arg(text);
    return QStringLiteral("%1\n(Poruka baze: %2)").arg(meaning, text);
}

} // namespace db
