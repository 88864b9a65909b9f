#pragma once

#include "console/report/ReportBlock.h"

#include <QImage>
#include <QString>
#include <memory>

namespace console {

struct CompanyInfo;

// The payment QR code of the Serbian instant payments (NBS IPS): banking apps
// scan it and fill the payment order with the payee, the amount in dinars,
// the payment code, the purpose and the reference.
class PaymentQr {
public:
    // The code's text for paying `amount` (RSD) to the company for the sheet
    // numbered `reference`; empty when the company has no valid account or
    // there is nothing to pay.
    static QString payload(const CompanyInfo& company, double amount, const QString& reference);
    // The code as black modules on white, `scale` pixels each, with its quiet zone.
    static QImage image(const QString& payload, int scale = 8);
    // A block of the printed sheet that carries the code with its caption;
    // null when payload() is empty.
    static std::unique_ptr<ReportBlock> block(const CompanyInfo& company, const QString& amountText, const QString& reference);
};

} // namespace console
