#include "data/CuttingCsv.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// One CSV line split at the separator, with double quotes around a field
// keeping separators inside it and "" standing for one quote.
QStringList splitLine(const QString& line, QChar separator)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

bool readLength(QString text, bool decimalComma, int& value)
{
    text = text.trimmed();
    if (decimalComma)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v <= 0 || v > 1e6)
        return false;
    value = int(std::lround(v));
    return value > 0;
}

[[noreturn]] void fail(int line, const QString& what)
{
    throw cutting::CuttingError(QStringLiteral("Red %1: %2.").arg(line).arg(what).toStdString());
}

} // namespace

std::vector<cutting::Piece> ReadCuttingCsv(const QString& text)
{
    std::vector<cutting::Piece> pieces;
    bool first = true;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        const bool semicolons = line.contains(QLatin1Char(';'));
        const QStringList f = splitLine(line, semicolons ? QLatin1Char(';') : QLatin1Char(','));
        cutting::Piece p;
        const bool heading = first;
        first = false;
        if (!readLength(f[0], semicolons, p.width)) {
            if (heading && !f[0].trimmed().isEmpty() && !f[0].trimmed()[0].isDigit())
                continue;
            fail(int(n + 1), QStringLiteral("širina „%1“ nije pozitivna mera u milimetrima").arg(f[0].trimmed()));
        }
        if (f.size() < 3)
            fail(int(n + 1), QStringLiteral("potrebni su širina, visina i količina"));
        if (!readLength(f[1], semicolons, p.height))
            fail(int(n + 1), QStringLiteral("visina „%1“ nije pozitivna mera u milimetrima").arg(f[1].trimmed()));
        bool ok = false;
        p.quantity = f[2].trimmed().toInt(&ok);
        if (!ok || p.quantity <= 0 || p.quantity > 100000)
            fail(int(n + 1), QStringLiteral("količina „%1“ nije ceo broj komada").arg(f[2].trimmed()));
        if (f.size() > 3)
            p.label = f.mid(3).join(semicolons ? QLatin1Char(';') : QLatin1Char(',')).trimmed().toStdString();
        pieces.push_back(p);
    }
    return pieces;
}

bool ParseSheetSize(const QString& text, int& width, int& height)
{
    static const QRegularExpression size(QStringLiteral("^\\s*(\\d{1,6})\\s*[xX×]\\s*(\\d{1,6})\\s*$"));
    const QRegularExpressionMatch m = size.match(text);
    if (!m.hasMatch())
        return false;
    width = m.captured(1).toInt();
    height = m.captured(2).toInt();
    return width > 0 && height > 0;
}
