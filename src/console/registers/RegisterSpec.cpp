#include "console/registers/RegisterSpec.h"

#include "db/Error.h"

#include <QRegularExpression>

namespace console {

int RegisterSpec::indexOf(const QString& column) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].column == column)
            return i;
    return -1;
}

const RegisterField& RegisterSpec::field(const QString& column) const
{
    const int i = indexOf(column);
    if (i < 0)
        throw db::Error(QStringLiteral("Šifarnik „%1“ nema kolonu „%2“.").arg(title, column));
    return fields[i];
}

namespace registers {

namespace {

using Kind = RegisterField::Kind;

RegisterField text(const char* column, const QString& label, int size, int listWidth = 0, bool required = false)
{
    RegisterField f;
    f.column = QString::fromLatin1(column);
    f.label = label;
    f.size = size;
    f.listWidth = listWidth;
    f.required = required;
    return f;
}

RegisterField active()
{
    RegisterField f;
    f.column = QStringLiteral("active");
    f.label = QStringLiteral("Aktivan");
    f.kind = Kind::Flag;
    f.listWidth = 60;
    return f;
}

} // namespace

RegisterSpec partners()
{
    RegisterSpec s;
    s.objectName = QStringLiteral("partnerRegister");
    s.title = QStringLiteral("Partneri");
    s.recordTitle = QStringLiteral("Partner");
    s.table = QStringLiteral("partner");
    s.key = QStringLiteral("partnerid");
    s.usageTable = host::IRecordUsage::Table::Partner;
    RegisterField pib = text("code", QStringLiteral("PIB"), 20, 95);
    pib.unique = true;
    pib.check = checkPib;
    RegisterField mb = text("number", QStringLiteral("Matični broj"), 30, 90);
    mb.check = checkMb;
    RegisterField email = text("email", QStringLiteral("E-pošta"), 100, 170);
    email.check = checkEmail;
    s.fields = {text("name", QStringLiteral("Naziv"), 100, 220, true),
                text("address", QStringLiteral("Adresa"), 200, 180),
                text("zip", QStringLiteral("Poštanski broj"), 20, 80),
                text("city", QStringLiteral("Mesto"), 50, 110),
                pib,
                mb,
                text("phone", QStringLiteral("Telefon"), 50, 110),
                email,
                text("contact", QStringLiteral("Kontakt osoba"), 100),
                text("note", QStringLiteral("Napomena"), 255),
                active()};
    return s;
}

RegisterSpec products()
{
    RegisterSpec s;
    s.objectName = QStringLiteral("productRegister");
    s.title = QStringLiteral("Proizvodi");
    s.helpContext = host::help::Products;
    s.recordTitle = QStringLiteral("Proizvod");
    s.table = QStringLiteral("product");
    s.key = QStringLiteral("productid");
    s.usageTable = host::IRecordUsage::Table::Product;
    RegisterField name = text("name", QStringLiteral("Naziv"), 100, 260, true);
    name.unique = true;
    RegisterField price;
    price.column = QStringLiteral("price");
    price.label = QStringLiteral("Cena po m²");
    price.kind = Kind::Amount;
    price.listWidth = 100;
    price.required = true;
    RegisterField tax;
    tax.column = QStringLiteral("tax");
    tax.label = QStringLiteral("PDV %");
    tax.kind = Kind::Number;
    tax.listWidth = 70;
    tax.required = true;
    tax.maximum = 100;
    s.fields = {name, text("unit", QStringLiteral("Jedinica mere"), 10, 70), price, tax, active()};
    return s;
}

RegisterSpec warehouses()
{
    RegisterSpec s;
    s.objectName = QStringLiteral("warehouseRegister");
    s.title = QStringLiteral("Magacini");
    s.helpContext = host::help::Warehouses;
    s.recordTitle = QStringLiteral("Magacin");
    s.table = QStringLiteral("warehouse");
    s.key = QStringLiteral("warehouseid");
    s.usageTable = host::IRecordUsage::Table::Warehouse;
    RegisterField name = text("name", QStringLiteral("Naziv"), 100, 240, true);
    name.unique = true;
    s.fields = {name, text("address", QStringLiteral("Adresa"), 200, 240), active()};
    return s;
}

RegisterSpec users()
{
    RegisterSpec s;
    s.objectName = QStringLiteral("userRegister");
    s.title = QStringLiteral("Korisnici i prava");
    s.helpContext = host::help::Users;
    s.recordTitle = QStringLiteral("Korisnik");
    s.table = QStringLiteral("user");
    s.key = QStringLiteral("userid");
    s.usageTable = host::IRecordUsage::Table::User;
    RegisterField name = text("username", QStringLiteral("Korisničko ime"), 50, 140, true);
    name.unique = true;
    name.check = [](const QString& v) {
        static const QRegularExpression re(QStringLiteral("^[^\\s:]+$"));
        return re.match(v).hasMatch() ? QString() : QStringLiteral("Korisničko ime ne sme imati razmak ni dvotačku.");
    };
    s.fields = {name, text("firstname", QStringLiteral("Ime"), 50, 140, true), text("lastname", QStringLiteral("Prezime"), 50, 160),
                active()};
    return s;
}

QString checkPib(const QString& value)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{9}$"));
    if (!re.match(value).hasMatch())
        return QStringLiteral("PIB ima tačno 9 cifara.");
    // ISO 7064 MOD 11,10, as the tax office assigns them.
    int product = 10;
    for (int i = 0; i < 8; ++i) {
        int sum = (value[i].digitValue() + product) % 10;
        if (sum == 0)
            sum = 10;
        product = (2 * sum) % 11;
    }
    const int control = (11 - product) % 10;
    return control == value[8].digitValue() ? QString() : QStringLiteral("PIB „%1“ nije ispravan (kontrolna cifra).").arg(value);
}

QString checkMb(const QString& value)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{8}$"));
    return re.match(value).hasMatch() ? QString() : QStringLiteral("Matični broj ima tačno 8 cifara.");
}

QString checkEmail(const QString& value)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(value).hasMatch() ? QString() : QStringLiteral("„%1“ nije adresa e-pošte.").arg(value);
}

QString bankAccountDigits(const QString& value)
{
    static const QRegularExpression dashed(QStringLiteral("^([0-9]{3})-?([0-9]{1,13})-?([0-9]{2})$"));
    QString compact = value.trimmed();
    compact.remove(QLatin1Char(' '));
    const auto m = dashed.match(compact);
    if (!m.hasMatch())
        return {};
    if (!compact.contains(QLatin1Char('-')) && compact.size() != 18)
        return {};
    return m.captured(1) + m.captured(2).rightJustified(13, QLatin1Char('0')) + m.captured(3);
}

QString checkBankAccount(const QString& value)
{
    const QString digits = bankAccountDigits(value);
    if (digits.isEmpty())
        return QStringLiteral("Tekući račun se piše kao 160-0000000123456-78 (banka, broj, kontrolni broj).");
    // ISO 7064 MOD 97-10 over all 18 digits.
    int rest = 0;
    for (QChar c : digits)
        rest = (rest * 10 + c.digitValue()) % 97;
    return rest == 1 ? QString() : QStringLiteral("Tekući račun „%1“ nije ispravan (kontrolni broj).").arg(value);
}

} // namespace registers

} // namespace console
