#include "commands/CommandArguments.h"

#include <QLocale>
#include <cmath>
#include <limits>

CommandArguments::CommandArguments(const QStringList& words, const QStringList& valueOptions, const QStringList& flags,
                                   const QStringList& repeatable)
{
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (!word.startsWith(QLatin1String("--"))) {
            m_positional << word;
            continue;
        }
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? word : word.left(eq);
        if (flags.contains(name) && eq < 0) {
            m_flags << name;
            continue;
        }
        if (!valueOptions.contains(name) && !repeatable.contains(name))
            throw UsageError(QStringLiteral("Nepoznata opcija: %1").arg(word));
        QString value;
        if (eq >= 0) {
            value = word.mid(eq + 1);
        } else {
            if (i + 1 >= words.size())
                throw UsageError(QStringLiteral("Opcija %1 traži vrednost.").arg(name));
            value = words[++i];
        }
        if (m_values.contains(name) && !repeatable.contains(name))
            throw UsageError(QStringLiteral("Opcija %1 je navedena dva puta.").arg(name));
        m_values[name] << value;
    }
}

void CommandArguments::expectPositional(qsizetype count) const
{
    if (m_positional.size() < count)
        throw UsageError(QStringLiteral("Nedostaje argument."));
    if (m_positional.size() > count)
        throw UsageError(QStringLiteral("Višak argumenata: %1").arg(m_positional.mid(count).join(QLatin1Char(' '))));
}

void CommandArguments::require(const QString& option) const
{
    if (!has(option))
        throw UsageError(QStringLiteral("Opcija %1 je obavezna.").arg(option));
}

double CommandArguments::toNumber(const QString& text, const QString& what)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        throw UsageError(QStringLiteral("%1: „%2“ nije broj (decimalna tačka, npr. 12.5).").arg(what, text));
    return v;
}

qint32 CommandArguments::toId(const QString& text, const QString& what)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 1 || v > std::numeric_limits<qint32>::max())
        throw UsageError(QStringLiteral("%1: „%2“ nije ispravna šifra.").arg(what, text));
    return qint32(v);
}

std::optional<double> CommandArguments::number(const QString& option) const
{
    if (!m_values.contains(option))
        return std::nullopt;
    return toNumber(value(option), option);
}

std::optional<qint32> CommandArguments::id(const QString& option) const
{
    if (!m_values.contains(option))
        return std::nullopt;
    return toId(value(option), option);
}

std::optional<QDate> CommandArguments::date(const QString& option) const
{
    if (!m_values.contains(option))
        return std::nullopt;
    const QDate d = QDate::fromString(value(option), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw UsageError(QStringLiteral("%1: „%2“ nije datum (očekuje se GGGG-MM-DD).").arg(option, value(option)));
    return d;
}
