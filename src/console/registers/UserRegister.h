#pragma once

#include "console/registers/RegisterWindow.h"

namespace console {

// The users and their rights, for administrators only: name, the rights of the
// modules and of these registers, and a new password (Argon2id, at least 8
// characters, typed twice without echo). Nobody takes away the last
// administrator, nor their own account.
class UserRegister : public RegisterWindow {
    Q_OBJECT
public:
    explicit UserRegister(RegisterContext context, QWidget* parent = nullptr);

    // Whether the signed-in user is an administrator; raises db::Error.
    static bool mayManage(const RegisterContext& context);
    static constexpr int minPasswordLength = 8;

protected:
    void extendDialog(RecordDialog& dialog) override;
    QStringList usage(qint64 id) override;
    void checkMayChange() override;
    void beforeActiveChange(qint64 id, bool active) override;
};

} // namespace console
