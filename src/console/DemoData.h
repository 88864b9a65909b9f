#pragma once

namespace db {
class Connection;
}

namespace console {

// The example a new installation starts with, so that the program shows
// something real on first run: partners, products with constraints and
// material formulas, two warehouses, sheets in every status with their items,
// sub-items and errands, the numbering formats and the company's placeholders
// for the print header. Sub-item quantities are those the formulas give for
// their items, as if each item had just been saved.
class DemoData {
public:
    enum class Result {
        Installed,
        AlreadyInstalled, // installed before: nothing is added twice
        DatabaseInUse     // the database holds data of its own: left alone
    };

    // Writes everything in one transaction, or nothing.
    static Result install(db::Connection& connection);
};

} // namespace console
