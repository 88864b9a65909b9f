#include "console/SignInDialog.h"

#include "console/PasswordHash.h"
#include "host/HelpContext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace console {

SignInDialog::SignInDialog(const QString& databaseText, Check check, QWidget* parent)
    : QDialog(parent), m_check(std::move(check)), m_user(new QLineEdit(this)), m_password(new QLineEdit(this)),
      m_message(new QLabel(this))
{
    host::help::setContext(this, host::help::SignIn);
    setObjectName(QStringLiteral("signInDialog"));
    setWindowTitle(QStringLiteral("Prijava — Vindra"));
    m_user->setObjectName(QStringLiteral("userEdit"));
    m_user->setText(UserAccounts::osUserName());
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setStyleSheet(QStringLiteral("color: #b00020"));
    m_message->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Baza:"), new QLabel(databaseText, this));
    form->addRow(QStringLiteral("&Korisnik:"), m_user);
    form->addRow(QStringLiteral("&Lozinka:"), m_password);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Prijavi se"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Odustani"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SignInDialog::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    m_password->setFocus();
}

void SignInDialog::submit()
{
    QByteArray password = m_password->text().toUtf8();
    m_account = m_check(m_user->text().trimmed(), password);
    PasswordHash::wipe(password);
    m_password->clear();
    if (m_account) {
        accept();
        return;
    }
    if (++m_attempts >= maxAttempts) {
        reject();
        return;
    }
    m_message->setText(QStringLiteral("Pogrešno korisničko ime ili lozinka."));
    m_password->setFocus();
}

} // namespace console
