#pragma once

#include <QDate>
#include <QHash>
#include <QStringList>
#include <optional>
#include <stdexcept>

// The words of one command: its positional arguments, its options with a value
// ("--width 120" or "--width=120", some of them repeatable) and its flags.
// Anything else is a usage error.
class CommandArguments {
public:
    // A word the command does not take, or a value that is not what it should
    // be; the message says which, in the user's words.
    class UsageError : public std::runtime_error {
    public:
        explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
        const QString& message() const { return m_message; }

    private:
        QString m_message;
    };

    // Raises UsageError.
    CommandArguments(const QStringList& words, const QStringList& valueOptions, const QStringList& flags = {},
                     const QStringList& repeatable = {});

    const QStringList& positional() const { return m_positional; }
    // The positional arguments must be exactly these many.
    void expectPositional(qsizetype count) const;

    bool has(const QString& option) const { return m_values.contains(option) || m_flags.contains(option); }
    QString value(const QString& option) const { return m_values.value(option).value(0); }
    QStringList values(const QString& option) const { return m_values.value(option); }
    void require(const QString& option) const;

    // The option's value read as a number with "." as the decimal point,
    // whatever the locale; empty when the option is absent.
    std::optional<double> number(const QString& option) const;
    std::optional<qint32> id(const QString& option) const;
    std::optional<QDate> date(const QString& option) const;

    static double toNumber(const QString& text, const QString& what);
    static qint32 toId(const QString& text, const QString& what);

private:
    QStringList m_positional;
    QHash<QString, QStringList> m_values;
    QStringList m_flags;
};
