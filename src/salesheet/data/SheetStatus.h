#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

// Where a sales sheet stands: open while it is written, taken over by the user
// who accepted it (read-only from then on), closed once a work errand has been
// made from it. No change leaves Closed.
enum class SheetStatus { Open, Active, Closed };

// In the order of the life cycle, as the search offers them.
const QVector<SheetStatus>& AllSheetStatuses();

// The one-character code the database holds for the status. The codes are
// stored data: they stay as they are whatever the enum becomes.
QString SheetStatusCode(SheetStatus status);
// The status a stored value names; none for null, empty or a code this module
// does not know, which allows no change and no deletion.
std::optional<SheetStatus> SheetStatusFromCode(const QVariant& stored);

// What the user reads: "Otvoren", "Aktivan", "Zatvoren".
QString SheetStatusText(SheetStatus status);
// The status whose text this is, exactly as shown; none for any other text.
std::optional<SheetStatus> SheetStatusFromText(const QString& text);
