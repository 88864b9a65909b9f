#pragma once

#include "db/Texts.h"

#include <QString>

// The host's texts a module shows, under the names modules know them by.
namespace host {

// %1: a module name, one of the _CMN_MOD_..._NAME texts.
inline const QString _CMN_NO_MODULE = QStringLiteral("Modul „%1“ nije dostupan.");
inline const QString _CMN_MOD_SECURITY_NAME = QStringLiteral("Bezbednost");
inline const QString _CMN_MOD_PARTNER_NAME = QStringLiteral("Partneri");
inline const QString _CMN_MOD_PRODUCT_NAME = QStringLiteral("Proizvodi");
inline const QString _CMN_NO_PRIVILEGE = QStringLiteral("Nemate pravo na ovu operaciju.");
// %1: the field's label. A required field reads the same whether the dataset
// layer or the validator refuses it.
inline const QString& _CMN_FIELD_REQUIRED_ERR = db::texts::FieldRequired;
inline const QString _CMN_FIELD_INVALIDE_ERR = QStringLiteral("Vrednost polja „%1“ nije ispravna.");

// Titles of the message boxes.
inline const QString _CMN_TITLE_ERROR = QStringLiteral("Greška");
inline const QString _CMN_TITLE_INFO = QStringLiteral("Obaveštenje");
inline const QString _CMN_TITLE_WARNING = QStringLiteral("Upozorenje");
inline const QString _CMN_TITLE_CONFIRM = QStringLiteral("Potvrda");
inline const QString _CMN_TITLE_DATE = QStringLiteral("Izbor datuma");

// Refusals of the host's utilities.
inline const QString _CMN_BAD_IDENTIFIER = QStringLiteral("Neispravan naziv u upitu: „%1“.");
inline const QString _CMN_NO_KEY_FIELD = QStringLiteral("Skup podataka nema polje ključa „%1“.");
inline const QString _CMN_NO_QUERY = QStringLiteral("Provera jedinstvenosti polja „%1“ traži upit nad bazom.");
inline const QString _CMN_BAD_UNIQUE_FLAG = QStringLiteral("Nepoznata opcija provere jedinstvenosti: %1.");
inline const QString _CMN_SETTING_KEY_TOO_LONG = QStringLiteral("Naziv podešavanja je duži od %1 znakova: „%2“.");

} // namespace host
