#include "console/registers/ProductRegister.h"

#include "console/registers/RecordDialog.h"
#include "db/Connection.h"
#include "host/MessageBox.h"
#include "host/ProductEditor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <functional>

namespace console {

namespace {

host::ComPtr<host::IProductEditor> productEditor(const RegisterContext& context)
{
    auto editors = context.modules<host::IProductEditor>();
    return editors.empty() ? host::ComPtr<host::IProductEditor>() : editors.front();
}

} // namespace

ProductRegister::ProductRegister(RegisterContext context, QWidget* parent)
    : RegisterWindow(std::move(context), registers::products(), parent)
{
}

void ProductRegister::extendDialog(RecordDialog& dialog)
{
    const host::ComPtr<host::IProductEditor> editor = productEditor(context());
    if (!editor)
        return;
    auto* box = new QGroupBox(QStringLiteral("Obračun po meri"), &dialog);
    box->setObjectName(QStringLiteral("sizeBox"));
    auto* perQuantity = new QCheckBox(QStringLiteral("Površina puta &količina (minimalne mere važe)"), box);
    perQuantity->setObjectName(QStringLiteral("constraintCheck"));
    perQuantity->setToolTip(QStringLiteral("Uključeno: površina stavke je površina jednog komada puta količina, "
                                           "a mere manje od minimalnih obračunavaju se kao minimalne.\n"
                                           "Isključeno: površina je površina jednog komada, bez obzira na količinu."));
    const std::optional<qint64> id = dialog.id();
    const qint32 productId = id ? qint32(*id) : 0;
    perQuantity->setChecked(id ? editor->HasConstraint(productId) : true);
    auto* minimums = new QPushButton(QStringLiteral("&Minimalne mere..."), box);
    minimums->setObjectName(QStringLiteral("constraintButton"));
    minimums->setAutoDefault(false);
    auto* materials = new QPushButton(QStringLiteral("M&aterijali..."), box);
    materials->setObjectName(QStringLiteral("materialsButton"));
    materials->setAutoDefault(false);
    auto enable = [=] {
        minimums->setEnabled(perQuantity->isChecked());
        materials->setEnabled(perQuantity->isChecked());
    };
    enable();
    connect(perQuantity, &QCheckBox::toggled, &dialog, [&dialog, enable] {
        dialog.setModified();
        enable();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(minimums);
    buttons->addWidget(materials);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(perQuantity);
    layout->addLayout(buttons);
    dialog.addSection(box);

    const RegisterContext ctx = context();
    dialog.afterSave = [ctx, perQuantity](qint64 saved) {
        const host::ComPtr<host::IProductEditor> e = productEditor(ctx);
        if (!e)
            return;
        const qint32 product = db::toInt32(saved, QStringLiteral("productid"));
        if (!perQuantity->isChecked() && e->HasConstraint(product)) {
            const int materials = e->MaterialCount(product);
            if (materials > 0
                && !host::ShowConfirmation(QStringLiteral("Bez obračuna po meri proizvod gubi i svoje materijale (%1). Nastaviti?")
                                               .arg(materials)))
                throw db::Error(QStringLiteral("Proizvod nije sačuvan."));
        }
        e->SetConstraint(product, perQuantity->isChecked());
    };
    // The module's editors work on a saved product: a new one is saved first.
    auto withSavedProduct = [ctx, &dialog](const std::function<void(host::IProductEditor&, qint32)>& edit) {
        if ((!dialog.id() || dialog.isModified()) && !dialog.save())
            return;
        const host::ComPtr<host::IProductEditor> e = productEditor(ctx);
        if (!e)
            return;
        try {
            edit(*e, db::toInt32(*dialog.id(), QStringLiteral("productid")));
        } catch (const db::Error& err) {
            host::ShowError(err.message());
        }
    };
    auto openEditor = [withSavedProduct, &dialog](bool materialsEditor) {
        withSavedProduct([&dialog, materialsEditor](host::IProductEditor& e, qint32 product) {
            if (materialsEditor)
                e.EditMaterials(product, &dialog);
            else
                e.EditConstraint(product, &dialog);
        });
    };
    connect(minimums, &QPushButton::clicked, &dialog, [openEditor] { openEditor(false); });
    connect(materials, &QPushButton::clicked, &dialog, [openEditor] { openEditor(true); });

    auto* cuttingBox = new QGroupBox(QStringLiteral("Sečenje iz tabli"), &dialog);
    cuttingBox->setObjectName(QStringLiteral("cuttingBox"));
    auto* summary = new QLabel(cuttingBox);
    summary->setObjectName(QStringLiteral("cuttingSummary"));
    summary->setWordWrap(true);
    auto* cuttingButton = new QPushButton(QStringLiteral("&Zaliha i sečenje..."), cuttingBox);
    cuttingButton->setObjectName(QStringLiteral("cuttingButton"));
    cuttingButton->setAutoDefault(false);
    auto showSummary = [ctx, summary, &dialog] {
        const host::ComPtr<host::IProductEditor> e = productEditor(ctx);
        const QString text = e && dialog.id() ? e->CuttingSummary(db::toInt32(*dialog.id(), QStringLiteral("productid")))
                                              : QString();
        summary->setText(text.isEmpty() ? QStringLiteral("Ne seče se iz tabli.") : text);
    };
    showSummary();
    auto* cuttingLayout = new QHBoxLayout(cuttingBox);
    cuttingLayout->addWidget(summary, 1);
    cuttingLayout->addWidget(cuttingButton);
    dialog.addSection(cuttingBox);
    connect(cuttingButton, &QPushButton::clicked, &dialog, [withSavedProduct, &dialog, showSummary] {
        withSavedProduct([&dialog, showSummary](host::IProductEditor& e, qint32 product) {
            const auto* name = qobject_cast<QLineEdit*>(dialog.editor(QStringLiteral("name")));
            e.EditCutting(product, name ? name->text() : QString(), &dialog);
            showSummary();
            // A longer summary wraps onto more lines: the form grows with it.
            dialog.adjustSize();
        });
    });
}

QStringList ProductRegister::usage(qint64 id)
{
    QStringList lines = RegisterWindow::usage(id);
    QSqlQuery q = context().connection->exec(
        QStringLiteral("SELECT DISTINCT e.number FROM errand AS e JOIN erranditem AS i ON i.errandid = e.errandid "
                       "WHERE i.productid = :id ORDER BY e.number"),
        {{QStringLiteral("id"), id}});
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    if (!numbers.isEmpty())
        lines << QStringLiteral("Radni nalozi: %1").arg(numbers.join(QStringLiteral(", ")));
    return lines;
}

void ProductRegister::beforeDelete(qint64 id)
{
    for (const auto& e : context().modules<host::IProductEditor>())
        e->ForgetProduct(db::toInt32(id, QStringLiteral("productid")));
}

} // namespace console
