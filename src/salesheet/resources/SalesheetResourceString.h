#pragma once

#include <QString>

// The module's own texts, one per line.
inline const QString _INVALID_FORMULA = QStringLiteral("Greška u formuli");
inline const QString _SALESHEET_MOD_NAME = QStringLiteral("Zaključnice");
inline const QString _SALESHEET_MOD_DESC = QStringLiteral("Upravljanje zaključnicama");
inline const QString _SALESHEET_STAT_OPEN = QStringLiteral("Otvoren");
inline const QString _SALESHEET_STAT_ACTIVE = QStringLiteral("Aktivan");
inline const QString _SALESHEET_STAT_CLOSE = QStringLiteral("Zatvoren");
inline const QString _ERR_CANT_DELETE_ST_0 = QStringLiteral("Možete brisati samo otvorene zaključnice.");
inline const QString _SALESHEET_PRN_CAP = QStringLiteral("Zaključnica-otpremnica");
inline const QString _SALESHEET_DO_TAKEOVER = QStringLiteral("Preuzmi");
inline const QString _SALESHEET_DO_RETURN = QStringLiteral("Vrati");
inline const QString _SALESHEET_DO_MKERRAND = QStringLiteral("Napravi nalog");
inline const QString _SALESHEET_NUMBER = QStringLiteral("Broj");
inline const QString _SALESHEET_DATEFROM = QStringLiteral("Od datuma");
inline const QString _SALESHEET_DATETO = QStringLiteral("Do datuma");
inline const QString _SALESHEET_RESP_FIRST = QStringLiteral("Ime odg. osobe");
inline const QString _SALESHEET_RESP_LAST = QStringLiteral("Prezime odg. osobe");
inline const QString _SALESHEET_PARTNER = QStringLiteral("Partner");
inline const QString _SALESHEET_STATUS = QStringLiteral("Status");
inline const QString _SALESHEET_CLOSED_FIRST = QStringLiteral("Ime odg. osobe");
inline const QString _SALESHEET_CLOSED_LAST = QStringLiteral("Prezime odg. osobe");
inline const QString _SALESHEET_COMMENT = QStringLiteral("Komentar");
inline const QString _MATERIAL_FORMULA_CAP = QStringLiteral("Materijalni");
