#pragma once

#include <QString>

class TSalesheetDM;

// What a detail form holds while it is open, held for the time of a command:
// the options with the constraints, and one sheet with its items. All of it
// is let go on every exit, so that the next command starts clean.
class SheetSession {
public:
    explicit SheetSession(TSalesheetDM& dm);
    ~SheetSession();
    SheetSession(const SheetSession&) = delete;
    SheetSession& operator=(const SheetSession&) = delete;

    // The sheet with that number, with its items and totals; raises when no
    // sheet has it.
    void open(const QString& number);
    // The sheet list over no sheet, ready for a new one to be appended.
    void openEmpty();
    // Moves the items to the item with that id; raises when the sheet has none.
    void locateItem(qint32 itemId);

    TSalesheetDM& dm() const { return m_dm; }

private:
    TSalesheetDM& m_dm;
    QString m_number;
};
