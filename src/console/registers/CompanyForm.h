#pragma once

#include "console/registers/RegisterStore.h"

#include <functional>
#include <memory>

class QWidget;

namespace db {
class Connection;
}

namespace console {

class RecordDialog;

// "Podaci o firmi": the shop that issues the documents, as its letterhead
// prints it (name, address, codes, contacts, bank account) with its logo
// (PNG, JPEG or SVG, stored in the database). One record, table company.
class CompanyForm {
public:
    static RegisterSpec spec();
    // The form over the store (of spec()); the logo is written with the record.
    static std::unique_ptr<RecordDialog> create(RegisterStore& store, QWidget* parent = nullptr);
    // Runs the form modally; raises db::Error when the record cannot be read.
    static void exec(db::Connection& connection, QWidget* parent = nullptr);

    // True on a database without the company's data whose form was not offered yet.
    static bool shouldOffer(db::Connection& connection);
    static void markOffered(db::Connection& connection);

    // The largest logo taken: a letterhead needs no more.
    static constexpr qint64 maxLogoBytes = 2 * 1024 * 1024;
    // Asks for the logo's file; a test answers in its place. Answers the one replaced.
    using FileChooser = std::function<QString(QWidget* parent)>;
    static FileChooser setFileChooser(FileChooser chooser);

    // Refuses a file that is not a picture of those kinds, or is too large.
    static QByteArray readLogo(const QString& path);
};

} // namespace console
