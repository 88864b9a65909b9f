#pragma once

#include <QDate>
#include <QString>

namespace console {

// The window's own copies of the embedded database, in the folder
// "backups" beside it: one a day, at the first start of the day, the last
// fourteen of them kept; and one whenever the user asks, kept until the user
// removes it.
class DailyBackup {
public:
    static constexpr int kept = 14;

    static QString folder(const QString& databasePath);
    // Today's copy unless there is one already; answers its path, or empty
    // when there was one. Older daily copies beyond the last `kept` go.
    static QString makeDaily(const QString& databasePath, const QDate& today = QDate::currentDate());
    // A copy now, under the time of day; answers its path.
    static QString makeNow(const QString& databasePath);
    // Removes the daily copies beyond the newest `kept`.
    static void prune(const QString& databasePath);
};

} // namespace console
