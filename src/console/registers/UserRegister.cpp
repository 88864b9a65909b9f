#include "console/registers/UserRegister.h"

#include "console/PasswordHash.h"
#include "console/UserAccounts.h"
#include "console/registers/RecordDialog.h"
#include "db/Connection.h"
#include "host/HostTexts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace console {

UserRegister::UserRegister(RegisterContext context, QWidget* parent)
    : RegisterWindow(std::move(context), registers::users(), parent)
{
}

bool UserRegister::mayManage(const RegisterContext& context)
{
    return context.connection && context.userId != 0 && UserAccounts(*context.connection).isAdministrator(context.userId);
}

void UserRegister::checkMayChange()
{
    if (!mayManage(context()))
        throw db::Error(host::_CMN_NO_PRIVILEGE);
}

void UserRegister::beforeActiveChange(qint64 id, bool active)
{
    if (!active && id == context().userId)
        throw db::Error(QStringLiteral("Sopstveni nalog ne možete isključiti."));
}

QStringList UserRegister::usage(qint64 id)
{
    if (id == context().userId)
        return {QStringLiteral("to je nalog s kojim ste prijavljeni")};
    QStringList lines = RegisterWindow::usage(id);
    QSqlQuery q = context().connection->exec(QStringLiteral("SELECT number FROM errand WHERE userid = :id ORDER BY number"),
                                             {{QStringLiteral("id"), id}});
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    if (!numbers.isEmpty())
        lines << QStringLiteral("Radni nalozi: %1").arg(numbers.join(QStringLiteral(", ")));
    return lines;
}

void UserRegister::extendDialog(RecordDialog& dialog)
{
    db::Connection& c = *context().connection;
    const std::optional<qint64> id = dialog.id();
    const QVector<UserRight> held = id ? UserAccounts(c).rights(db::toInt32(*id, QStringLiteral("userid"))) : QVector<UserRight>{};

    // The rights the host knows, and any other a user holds (a module's own),
    // so that saving keeps what this form does not name.
    QVector<UserRight> offered = UserAccounts::everyRight();
    for (const UserRight& r : held)
        if (!offered.contains(r))
            offered << r;

    auto* rightsBox = new QGroupBox(QStringLiteral("Prava"), &dialog);
    rightsBox->setObjectName(QStringLiteral("rightsBox"));
    auto* rightsLayout = new QVBoxLayout(rightsBox);
    auto boxes = std::make_shared<QVector<std::pair<UserRight, QCheckBox*>>>();
    for (const UserRight& r : offered) {
        QString caption = UserAccounts::rightCaption(r);
        const QString code = r.moduleCode + QLatin1Char(':') + r.operation;
        auto* box = new QCheckBox(caption.isEmpty() ? code : QStringLiteral("%1 (%2)").arg(caption, code), rightsBox);
        box->setObjectName(code);
        box->setChecked(held.contains(r));
        connect(box, &QCheckBox::toggled, &dialog, [&dialog] { dialog.setModified(); });
        rightsLayout->addWidget(box);
        boxes->append({r, box});
    }
    dialog.addSection(rightsBox);

    auto* passwordBox = new QGroupBox(id ? QStringLiteral("Nova lozinka (prazno: ostaje stara)") : QStringLiteral("Lozinka"), &dialog);
    auto* form = new QFormLayout(passwordBox);
    auto* password = new QLineEdit(passwordBox);
    password->setObjectName(QStringLiteral("passwordEdit"));
    password->setEchoMode(QLineEdit::Password);
    auto* repeat = new QLineEdit(passwordBox);
    repeat->setObjectName(QStringLiteral("repeatEdit"));
    repeat->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {password, repeat})
        connect(e, &QLineEdit::textEdited, &dialog, [&dialog] { dialog.setModified(); });
    form->addRow(QStringLiteral("Lozinka:"), password);
    form->addRow(QStringLiteral("Ponovite lozinku:"), repeat);
    dialog.addSection(passwordBox);

    const qint32 self = context().userId;
    const int activeField = store().spec().indexOf(QStringLiteral("active"));
    auto* activeBox = static_cast<QCheckBox*>(dialog.editor(QStringLiteral("active")));
    dialog.beforeSave = [password, repeat, activeBox, id, self, activeField] {
        Q_UNUSED(activeField);
        if (id && *id == self && !activeBox->isChecked())
            throw FieldError(activeField, QStringLiteral("Sopstveni nalog ne možete isključiti."));
        if (password->text().isEmpty() && repeat->text().isEmpty())
            return;
        if (password->text().size() < minPasswordLength) {
            password->setFocus();
            throw db::Error(QStringLiteral("Lozinka mora imati najmanje %1 znakova.").arg(minPasswordLength));
        }
        if (password->text() != repeat->text()) {
            repeat->setFocus();
            repeat->selectAll();
            throw db::Error(QStringLiteral("Lozinke se ne slažu."));
        }
    };
    dialog.afterSave = [&c, boxes, password, repeat](qint64 saved) {
        const qint32 user = db::toInt32(saved, QStringLiteral("userid"));
        UserAccounts accounts(c);
        QVector<UserRight> rights;
        for (const auto& [right, box] : *boxes)
            if (box->isChecked())
                rights << right;
        accounts.setRights(user, rights);
        if (!password->text().isEmpty()) {
            QByteArray secret = password->text().toUtf8();
            const SecretGuard wipe(secret);
            accounts.setPassword(user, PasswordHash::hash(secret));
            password->clear();
            repeat->clear();
        }
    };
}

} // namespace console
