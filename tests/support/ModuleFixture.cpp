#include "support/ModuleFixture.h"

#include "data/GlobalConsole.h"

ModuleFixture::ModuleFixture(const QString& backend) : database(backend, true), console(host::makeInterfaced<FakeConsole>())
{
    if (!database.isOpen())
        throw db::Error(database.error());
    db::Connection& c = connection();
    c.exec(QStringLiteral("INSERT INTO user (userid, username, firstname, lastname) VALUES (1, 'mira', 'Mira', 'Jovanović')"));
    c.exec(QStringLiteral("INSERT INTO partner (partnerid, name, address, zip, city, code, number, email) VALUES "
                          "(1, 'Staklorez d.o.o.', 'Bulevar oslobođenja 12', '21000', 'Novi Sad', 'PIB 101', '011-22', 'kancelarija@staklorez.rs')"));
    c.exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (10, 'Staklo float 4 mm', 20, 20)"));
    c.exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (11, 'Aluminijumski profil', 4.1, 20)"));
    console->setConnection(&c);
    console->signIn({1, QStringLiteral("Mira"), QStringLiteral("Jovanović")});
    console->setDefaultPrivilege(true);
    dm = std::make_unique<TSalesheetDM>();
    dm->SetZConnection(&c);
    SalesheetDM = dm.get();
    GlobalConsole = host::ComPtr<host::IConsole>(console.get());
}

ModuleFixture::~ModuleFixture()
{
    GlobalConsole = nullptr;
    SalesheetDM = nullptr;
    dm.reset();
}

qint32 ModuleFixture::addSheet(const QString& docname, const QDate& date, const QString& status)
{
    connection().exec(QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, docname, status) VALUES (:d, 1, 1, :n, :s)"),
                      {{QStringLiteral("d"), date}, {QStringLiteral("n"), docname.isNull() ? QVariant() : QVariant(docname)},
                       {QStringLiteral("s"), status.isNull() ? QVariant() : QVariant(status)}});
    return scalar(QStringLiteral("SELECT MAX(salesheetid) FROM salesheet")).toInt();
}

qint32 ModuleFixture::addItem(qint32 sheetId, double width, double height, double quantity, qint32 productId, double price, double tax)
{
    connection().exec(QStringLiteral("INSERT INTO salesheetitem (salesheetid, width, height, quantity, productid, price, tax) "
                                     "VALUES (:s, :w, :h, :q, :p, :c, :t)"),
                      {{QStringLiteral("s"), sheetId}, {QStringLiteral("w"), width}, {QStringLiteral("h"), height},
                       {QStringLiteral("q"), quantity}, {QStringLiteral("p"), productId}, {QStringLiteral("c"), price},
                       {QStringLiteral("t"), tax}});
    return scalar(QStringLiteral("SELECT MAX(salesheetitemid) FROM salesheetitem")).toInt();
}

QVariant ModuleFixture::scalar(const QString& sql, const db::Params& params)
{
    return connection().scalar(sql, params);
}
