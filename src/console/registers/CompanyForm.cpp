#include "console/registers/CompanyForm.h"

#include "console/registers/RecordDialog.h"
#include "db/Connection.h"
#include "host/MessageBox.h"
#include "host/TDBIniFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace console {

namespace {

const QString offeredSection = QStringLiteral("Company");
const QString offeredKey = QStringLiteral("FormOffered");
constexpr qint64 companyKey = 1;

RegisterField text(const char* column, const QString& label, int size, bool required = false)
{
    RegisterField f;
    f.column = QString::fromLatin1(column);
    f.label = label;
    f.size = size;
    f.required = required;
    return f;
}

QPixmap preview(const QByteArray& logo)
{
    QBuffer buffer;
    buffer.setData(logo);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(QSize(200, 80), Qt::KeepAspectRatio));
    return QPixmap::fromImage(reader.read());
}

CompanyForm::FileChooser& fileChooser()
{
    static CompanyForm::FileChooser chooser = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Logo firme"), QString(),
                                            QStringLiteral("Slike (*.png *.jpg *.jpeg *.svg)"));
    };
    return chooser;
}

} // namespace

CompanyForm::FileChooser CompanyForm::setFileChooser(FileChooser chooser)
{
    return std::exchange(fileChooser(), std::move(chooser));
}

RegisterSpec CompanyForm::spec()
{
    RegisterSpec s;
    s.objectName = QStringLiteral("companyRegister");
    s.title = QStringLiteral("Podaci o firmi");
    s.helpContext = host::help::Company;
    s.recordTitle = QStringLiteral("Podaci o firmi");
    s.table = QStringLiteral("company");
    s.key = QStringLiteral("companyid");
    s.fixedKey = companyKey;
    RegisterField pib = text("pib", QStringLiteral("PIB"), 20);
    pib.check = registers::checkPib;
    RegisterField mb = text("mb", QStringLiteral("Matični broj"), 20);
    mb.check = registers::checkMb;
    RegisterField email = text("email", QStringLiteral("E-pošta"), 100);
    email.check = registers::checkEmail;
    RegisterField account = text("bankaccount", QStringLiteral("Tekući račun"), 40);
    account.check = registers::checkBankAccount;
    s.fields = {text("name", QStringLiteral("Naziv"), 150, true),
                text("address", QStringLiteral("Adresa"), 200),
                text("zip", QStringLiteral("Poštanski broj"), 20),
                text("city", QStringLiteral("Mesto"), 100),
                pib,
                mb,
                text("phone", QStringLiteral("Telefon"), 50),
                email,
                text("web", QStringLiteral("Veb sajt"), 100),
                account};
    return s;
}

QByteArray CompanyForm::readLogo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Datoteka „%1“ ne može da se otvori.").arg(path));
    if (file.size() > maxLogoBytes)
        throw db::Error(QStringLiteral("Logo je veći od %1 MB; izaberite manju sliku.").arg(maxLogoBytes / (1024 * 1024)));
    const QByteArray data = file.readAll();
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "svg" && format != "svgz")
        throw db::Error(QStringLiteral("„%1“ nije slika u formatu PNG, JPEG ili SVG.").arg(path));
    if (reader.read().isNull())
        throw db::Error(QStringLiteral("Slika „%1“ ne može da se pročita.").arg(path));
    return data;
}

std::unique_ptr<RecordDialog> CompanyForm::create(RegisterStore& store, QWidget* parent)
{
    db::Connection& c = store.connection();
    const bool exists = c.scalar(QStringLiteral("SELECT COUNT(*) FROM company WHERE companyid = :id"), {{QStringLiteral("id"), companyKey}})
                            .toLongLong()
        > 0;
    auto dialog = std::make_unique<RecordDialog>(store, exists ? std::optional<qint64>(companyKey) : std::nullopt, parent);
    dialog->setWindowTitle(QStringLiteral("Podaci o firmi"));
    RecordDialog* d = dialog.get();

    auto logo = std::make_shared<QByteArray>(
        exists ? c.scalar(QStringLiteral("SELECT logo FROM company WHERE companyid = :id"), {{QStringLiteral("id"), companyKey}}).toByteArray()
               : QByteArray());
    auto* box = new QGroupBox(QStringLiteral("Logo (štampa se gore levo)"), d);
    auto* picture = new QLabel(box);
    picture->setObjectName(QStringLiteral("logoPreview"));
    picture->setMinimumSize(200, 80);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    auto show = [picture, logo] {
        if (logo->isEmpty())
            picture->setText(QStringLiteral("bez logoa"));
        else
            picture->setPixmap(preview(*logo));
    };
    show();
    auto* choose = new QPushButton(QStringLiteral("&Izaberi sliku..."), box);
    choose->setObjectName(QStringLiteral("chooseLogoButton"));
    choose->setAutoDefault(false);
    auto* remove = new QPushButton(QStringLiteral("&Ukloni"), box);
    remove->setObjectName(QStringLiteral("removeLogoButton"));
    remove->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(choose);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(picture, 1);
    layout->addLayout(buttons);
    d->addSection(box);

    QObject::connect(choose, &QPushButton::clicked, d, [d, logo, show] {
        const QString path = fileChooser()(d);
        if (path.isEmpty())
            return;
        try {
            *logo = readLogo(path);
        } catch (const db::Error& e) {
            host::ShowError(e.message());
            return;
        }
        d->setModified();
        show();
    });
    QObject::connect(remove, &QPushButton::clicked, d, [d, logo, show] {
        if (logo->isEmpty())
            return;
        logo->clear();
        d->setModified();
        show();
    });
    d->afterSave = [&c, logo](qint64 id) {
        c.execute(QStringLiteral("UPDATE company SET logo = :logo WHERE companyid = :id"),
                  {{QStringLiteral("logo"), logo->isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(*logo)},
                   {QStringLiteral("id"), id}});
    };
    return dialog;
}

void CompanyForm::exec(db::Connection& connection, QWidget* parent)
{
    RegisterStore store(connection, spec());
    const auto dialog = create(store, parent);
    dialog->exec();
}

bool CompanyForm::shouldOffer(db::Connection& connection)
{
    if (connection.scalar(QStringLiteral("SELECT COUNT(*) FROM company")).toLongLong() > 0)
        return false;
    return host::TDBIniFile(connection).ReadString(offeredSection, offeredKey, QString()).isEmpty();
}

void CompanyForm::markOffered(db::Connection& connection)
{
    host::TDBIniFile(connection).WriteString(offeredSection, offeredKey, QStringLiteral("1"));
}

} // namespace console
