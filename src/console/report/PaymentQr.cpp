#include "console/report/PaymentQr.h"

#include "console/registers/RegisterSpec.h"
#include "console/report/CompanyInfo.h"

#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <qrencode.h>

namespace console {

namespace {

// The modules of the code, rows of 0/1; empty when it cannot be made.
struct Modules {
    int width = 0;
    QByteArray dots;
    bool at(int x, int y) const { return dots[y * width + x] & 1; }
};

Modules encode(const QString& payload)
{
    Modules m;
    const QByteArray utf8 = payload.toUtf8();
    // Level M, as the instant-payment rules ask.
    QRcode* code = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_M);
    if (!code)
        return m;
    m.width = code->width;
    m.dots = QByteArray(reinterpret_cast<const char*>(code->data), code->width * code->width);
    QRcode_free(code);
    return m;
}

// Characters the rules allow in a field: the separator "|" never.
QString field(QString text, int max)
{
    text.replace(QLatin1Char('|'), QLatin1Char(' '));
    return text.simplified().left(max);
}

constexpr int quietZone = 4;

class QrBlock : public ReportBlock {
public:
    explicit QrBlock(Modules modules) : m_modules(std::move(modules)) {}

    qreal height(const ReportContext& context, qreal) override { return context.mm(sideMm + 9); }

    void paint(QPainter& painter, const ReportContext& context, const QRectF& rect) const override
    {
        const qreal side = context.mm(sideMm);
        const int n = m_modules.width + 2 * quietZone;
        const qreal dot = side / n;
        const QPointF origin(rect.right() - side, rect.top());
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int y = 0; y < m_modules.width; ++y)
            for (int x = 0; x < m_modules.width; ++x)
                if (m_modules.at(x, y))
                    painter.drawRect(QRectF(origin.x() + (x + quietZone) * dot, origin.y() + (y + quietZone) * dot, dot, dot));
        painter.setPen(Qt::black);
        painter.setFont(context.small);
        const QRectF caption(rect.right() - context.mm(60), rect.top() + side, context.mm(60), context.mm(8));
        painter.drawText(caption, Qt::AlignRight | Qt::AlignTop, QStringLiteral("IPS QR: skenirajte za plaćanje"));
        painter.restore();
    }

private:
    static constexpr qreal sideMm = 32;
    Modules m_modules;
};

} // namespace

QString PaymentQr::payload(const CompanyInfo& company, double amount, const QString& reference)
{
    const QString account = registers::bankAccountDigits(company.bankAccount);
    if (account.isEmpty() || !registers::checkBankAccount(company.bankAccount).isEmpty() || company.name.isEmpty())
        return {};
    if (!std::isfinite(amount) || amount < 0.005)
        return {};
    QString payee = field(company.name, 70);
    const QString place = field((company.address + QStringLiteral(", ") + company.zipAndCity()).trimmed(), 70);
    if (!company.address.isEmpty() && payee.size() + 1 + place.size() <= 70)
        payee += QLatin1Char('\n') + place;
    // Dinars with a decimal comma, no grouping: "RSD1234,50".
    const QString sum = QStringLiteral("RSD") + QString::number(amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    // Model 00 takes digits and dashes: "12/24" becomes "12-24".
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]+"));
    QString number = reference;
    number.replace(notDigit, QStringLiteral("-"));
    number = number.left(22);
    while (number.startsWith(QLatin1Char('-')))
        number.remove(0, 1);
    while (number.endsWith(QLatin1Char('-')))
        number.chop(1);
    QStringList parts{QStringLiteral("K:PR"), QStringLiteral("V:01"), QStringLiteral("C:1"), QStringLiteral("R:") + account,
                      QStringLiteral("N:") + payee, QStringLiteral("I:") + sum,
                      // 221: goods and services, what a shop's customer pays.
                      QStringLiteral("SF:221"), QStringLiteral("S:") + field(QStringLiteral("Zaključnica ") + reference, 35)};
    if (!number.isEmpty())
        parts << QStringLiteral("RO:00") + number;
    return parts.join(QLatin1Char('|'));
}

QImage PaymentQr::image(const QString& payload, int scale)
{
    const Modules m = encode(payload);
    if (m.width == 0)
        return {};
    const int n = m.width + 2 * quietZone;
    QImage img(n * scale, n * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < m.width; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y))
                p.fillRect((x + quietZone) * scale, (y + quietZone) * scale, scale, scale, Qt::black);
    return img;
}

std::unique_ptr<ReportBlock> PaymentQr::block(const CompanyInfo& company, const QString& amountText, const QString& reference)
{
    QString t = amountText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double amount = t.toDouble(&ok);
    if (!ok)
        return nullptr;
    const QString text = payload(company, amount, reference);
    if (text.isEmpty())
        return nullptr;
    Modules m = encode(text);
    if (m.width == 0)
        return nullptr;
    return std::make_unique<QrBlock>(std::move(m));
}

} // namespace console
