#include "console/pickers/PartnerPicker.h"

#include "db/Connection.h"

namespace console {

std::unique_ptr<PickerDialog> PartnerPicker::create(db::Connection& connection, QWidget* parent)
{
    using Kind = PickerColumn::Kind;
    PickerSpec spec;
    spec.objectName = QStringLiteral("partnerPicker");
    spec.title = QStringLiteral("Izbor partnera");
    spec.sql = QStringLiteral("SELECT partnerid, name, address, zip, city, code, number, email FROM partner WHERE active <> 0");
    spec.columns = {{{}, 0, Kind::Number},
                    {QStringLiteral("Naziv"), 220},
                    {QStringLiteral("Adresa"), 190},
                    {QStringLiteral("Poštanski broj"), 95},
                    {QStringLiteral("Mesto"), 120},
                    {QStringLiteral("Šifra"), 95},
                    {QStringLiteral("Broj"), 95},
                    {QStringLiteral("E-pošta"), 170}};
    return std::make_unique<PickerDialog>(connection, spec, parent);
}

bool PartnerPicker::record(const PickerDialog& dialog, host::TPartnerDesc& partner)
{
    const QVector<QVariant> v = dialog.selectedValues();
    if (v.isEmpty())
        return false;
    partner.PartnerID = db::toInt32(v[0], QStringLiteral("partnerid"));
    partner.Name = v[1].toString();
    partner.Address = v[2].toString();
    partner.Zip = v[3].toString();
    partner.City = v[4].toString();
    partner.Code = v[5].toString();
    partner.Number = v[6].toString();
    partner.Email = v[7].toString();
    return true;
}

} // namespace console
