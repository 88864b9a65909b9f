#include "console/services/PartnerService.h"

#include "console/pickers/PartnerPicker.h"

#include <QApplication>

namespace console {

bool PartnerService::SelectPartner(host::TPartnerDesc& partner)
{
    if (!m_session->connection)
        return false;
    const auto dialog = PartnerPicker::create(*m_session->connection, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted)
        return false;
    return PartnerPicker::record(*dialog, partner);
}

} // namespace console
