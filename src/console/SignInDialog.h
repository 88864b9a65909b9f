#pragma once

#include "console/UserAccounts.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace console {

// Asks for a user name and password and accepts only when they check out. A
// wrong answer says so without telling which of the two was wrong, clears the
// password and lets the user try again, a few times.
class SignInDialog : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<std::optional<UserAccount>(const QString& username, const QByteArray& password)>;
    static constexpr int maxAttempts = 5;

    SignInDialog(const QString& databaseText, Check check, QWidget* parent = nullptr);

    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLabel* messageLabel() const { return m_message; }
    const std::optional<UserAccount>& account() const { return m_account; }
    // Checks what was typed: accepts, or shows why not (and gives up after maxAttempts).
    void submit();

private:
    Check m_check;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLabel* m_message;
    std::optional<UserAccount> m_account;
    int m_attempts = 0;
};

} // namespace console
