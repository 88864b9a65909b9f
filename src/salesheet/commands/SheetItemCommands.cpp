#include "commands/CommandArguments.h"
#include "commands/SheetSession.h"
#include "commands/SheetSubcommands.h"
#include "data/SalesheetDMUnit.h"
#include "db/Error.h"
#include "host/HostTexts.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"
#include "resources/SalesheetResourceString.h"

#include <QTextStream>

namespace {

// "--choose 12=40": material 12 is made of product 40.
TSalesheetDM::MaterialChoices choicesOf(const CommandArguments& args)
{
    TSalesheetDM::MaterialChoices choices;
    for (const QString& pair : args.values(QStringLiteral("--choose"))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            throw CommandArguments::UsageError(
                QStringLiteral("--choose: „%1“ nije oblika MATERIJAL=PROIZVOD.").arg(pair));
        const qint32 material = CommandArguments::toId(pair.left(eq), QStringLiteral("--choose"));
        if (choices.contains(material))
            throw CommandArguments::UsageError(QStringLiteral("--choose: materijal %1 je naveden dva puta.").arg(material));
        choices.insert(material, CommandArguments::toId(pair.mid(eq + 1), QStringLiteral("--choose")));
    }
    return choices;
}

// What the product service gives for the product, as the menu of constrained
// products asks it.
host::TProductDesc productOf(TSalesheetDM& dm, qint32 productId)
{
    host::ComPtr<host::IProductService> products;
    if (!GlobalConsole || !GlobalConsole->GetService(products))
        throw db::Error(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME));
    host::TProductDesc product;
    if (!products->GetProduct(productId, dm.WarehouseID, product))
        throw db::Error(_SALESHEET_NO_PRODUCT.arg(productId));
    return product;
}

// The item's own values as given, in the current record, which is in editing.
void setItemValues(TSalesheetDM& dm, const CommandArguments& args)
{
    if (const auto w = args.number(QStringLiteral("--width")))
        dm.SalesheetItemZQwidth->setValue(*w);
    if (const auto h = args.number(QStringLiteral("--height")))
        dm.SalesheetItemZQheight->setValue(*h);
    if (const auto q = args.number(QStringLiteral("--quantity")))
        dm.SalesheetItemZQquantity->setValue(*q);
    if (args.has(QStringLiteral("--color")))
        dm.SalesheetItemZQcolor->setValue(args.value(QStringLiteral("--color")));
    if (args.has(QStringLiteral("--note")))
        dm.SalesheetItemZQdescription->setValue(args.value(QStringLiteral("--note")));
}

// The values are checked before anything is written.
void checkItemValues(const CommandArguments& args)
{
    for (const char* option : {"--width", "--height", "--quantity"})
        args.number(QString::fromLatin1(option));
}

} // namespace

int runSheetItem(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream&)
{
    args.expectPositional(1);
    for (const char* option : {"--product", "--width", "--height"})
        args.require(QString::fromLatin1(option));
    const qint32 productId = *args.id(QStringLiteral("--product"));
    checkItemValues(args);
    const bool materials = args.has(QStringLiteral("--materials"));
    const TSalesheetDM::MaterialChoices choices = choicesOf(args);
    if (!choices.isEmpty() && !materials)
        throw CommandArguments::UsageError(QStringLiteral("--choose ide uz --materials."));

    SheetSession session(dm);
    qint32 itemId = 0;
    // Added, expanded and saved with its measures as one write: a refusal at
    // any step leaves the sheet as it was. Another workstation in the way
    // runs all of it again, from the sheet as it is stored then.
    dm.connection()->writeTransaction([&] {
        session.open(args.positional().at(0));
        const host::TProductDesc product = productOf(dm, productId);
        if (materials)
            dm.ChangeDocumentItem(product, &choices);
        else
            dm.AddDocumentItem(product, true);
        itemId = dm.SalesheetItemZQsalesheetitemid->asInteger();
        session.locateItem(itemId);
        dm.SalesheetItemZQ->edit();
        setItemValues(dm, args);
        dm.SalesheetItemZQ->post();
    });
    out << itemId << '\n';
    return 0;
}

int runSheetSetItem(TSalesheetDM& dm, const CommandArguments& args, QTextStream&, QTextStream&)
{
    args.expectPositional(2);
    const qint32 itemId = CommandArguments::toId(args.positional().at(1), QStringLiteral("STAVKA"));
    checkItemValues(args);
    bool anything = false;
    for (const char* option : {"--width", "--height", "--quantity", "--color", "--note"})
        anything = anything || args.has(QString::fromLatin1(option));
    if (!anything)
        throw CommandArguments::UsageError(QStringLiteral("Nije navedeno šta se menja."));

    SheetSession session(dm);
    session.open(args.positional().at(0));
    session.locateItem(itemId);
    dm.SalesheetItemZQ->edit();
    setItemValues(dm, args);
    dm.SalesheetItemZQ->post();
    return 0;
}

int runSheetDeleteItem(TSalesheetDM& dm, const CommandArguments& args, QTextStream&, QTextStream&)
{
    args.expectPositional(2);
    const qint32 itemId = CommandArguments::toId(args.positional().at(1), QStringLiteral("STAVKA"));
    SheetSession session(dm);
    session.open(args.positional().at(0));
    session.locateItem(itemId);
    dm.SalesheetItemZQ->remove();
    return 0;
}
