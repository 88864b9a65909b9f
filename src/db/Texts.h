#pragma once

#include <QString>

// Messages of the dataset layer. The host's own texts for required and invalid
// fields are these, so that a refusal reads the same wherever it is raised.
namespace db::texts {
inline const QString FieldRequired = QStringLiteral("Polje „%1“ mora imati vrednost.");
inline const QString FieldTooLong = QStringLiteral("Polje „%1“ može imati najviše %2 znakova.");
inline const QString NotEditing = QStringLiteral("Podaci nisu u režimu izmene.");
inline const QString NotActive = QStringLiteral("Podaci nisu otvoreni.");
inline const QString Conflict = QStringLiteral("Baza je zauzeta upisom druge radne stanice, pa radnja nije izvršena. Pokušajte ponovo.");
inline const QString Duplicate = QStringLiteral("Takav zapis već postoji: vrednost mora biti jedinstvena.");
inline const QString RecordChanged = QStringLiteral("Zapis je u međuvremenu obrisao drugi korisnik.");
} // namespace db::texts
