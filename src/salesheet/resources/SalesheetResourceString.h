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
inline const QString _ERR_SHEET_NOT_OPEN = QStringLiteral("Zaključnica nije otvorena: njene stavke se ne mogu dodavati, menjati ni brisati.");
inline const QString _ERR_SHEET_CHANGED = QStringLiteral("Druga radna stanica je u međuvremenu promenila zaključnicu, pa ništa nije upisano. Prikazano je njeno sačuvano stanje.");
inline const QString _ERR_SHEET_GONE = QStringLiteral("Druga radna stanica je u međuvremenu obrisala zaključnicu.");
inline const QString _ERR_SHEET_HAS_ERRAND = QStringLiteral("Za ovu zaključnicu je radni nalog već napravljen.");
inline const QString _SALESHEET_DELETE_ITEM = QStringLiteral("Da li želite da obrišete stavku „%1“?");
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
inline const QString _SALESHEET_RESP_HINT = QStringLiteral("Osoba koja je izdala zaključnicu (Izdao)");
inline const QString _SALESHEET_CLOSED_HINT = QStringLiteral("Osoba koja je preuzela zaključnicu (Preuzeo)");
inline const QString _SALESHEET_COMMENT = QStringLiteral("Komentar");
inline const QString _MATERIAL_FORMULA_CAP = QStringLiteral("Materijalni");
inline const QString _SALESHEET_ADD = QStringLiteral("Dodaj");
inline const QString _SALESHEET_EDIT = QStringLiteral("Uredi");
inline const QString _SALESHEET_DELETE = QStringLiteral("Izbriši");
inline const QString _SALESHEET_CONSTRAINTS = QStringLiteral("Promeni ograničenja");
inline const QString _SALESHEET_OPTIONS = QStringLiteral("Opcije");
inline const QString _SALESHEET_COLORS = QStringLiteral("Boje...");
inline const QString _SALESHEET_BAD_DATE = QStringLiteral("%1: „%2“ nije datum. Upišite ga kao GGGG-MM-DD ili DD.MM.GGGG.");
inline const QString _FORMULA_SAMPLE_CAP = QStringLiteral("Probaj:");
inline const QString _FORMULA_SAMPLE_HINT = QStringLiteral("Vrednost formule za ove mere; površina = širina × visina / 10000 (jedan komad)");
inline const QString _FORMULA_SAMPLE_RESULT = QStringLiteral("Rezultat: %1");
inline const QString _FORMULA_SAMPLE_NO_RESULT = QStringLiteral("Rezultat: –");
inline const QString _FORMULA_CHECK_ERROR = QStringLiteral("Provera sa svim vrednostima 1: %1");
inline const QString _SALESHEET_DETAIL_CAP = QStringLiteral("Zaključnica");
inline const QString _SALESHEET_ARE_YOU_SURE = QStringLiteral("Da li ste sigurni?");
inline const QString _SALESHEET_SAVE_CHANGES = QStringLiteral("Zaključnica ima izmene koje nisu sačuvane. Da li želite da ih sačuvate?");
inline const QString _SALESHEET_REPORTS_NAME = QStringLiteral("Izveštaji");
inline const QString _SALESHEET_TAKEOVER_OPEN_ONLY = QStringLiteral("Preuzeti se može samo otvorena zaključnica.");
inline const QString _SALESHEET_RETURN_ACTIVE_ONLY = QStringLiteral("Vratiti se može samo aktivna zaključnica.");
inline const QString _SALESHEET_ERRAND_ACTIVE_ONLY = QStringLiteral("Nalog se pravi samo od aktivne zaključnice.");
inline const QString _SALESHEET_MATERIAL_NOT_CHOSEN = QStringLiteral("Za promenljivi materijal %1 nije izabran proizvod. %2");
inline const QString _SALESHEET_NOT_ASK_MATERIAL = QStringLiteral("Materijal %1 nije promenljivi materijal ovog proizvoda.");
inline const QString _SALESHEET_NO_PRODUCT = QStringLiteral("Proizvod %1 ne postoji.");
