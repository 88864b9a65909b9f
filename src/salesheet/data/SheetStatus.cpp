#include "data/SheetStatus.h"

#include "resources/SalesheetResourceString.h"

const QVector<SheetStatus>& AllSheetStatuses()
{
    static const QVector<SheetStatus> all{SheetStatus::Open, SheetStatus::Active, SheetStatus::Closed};
    return all;
}

QString SheetStatusCode(SheetStatus status)
{
    switch (status) {
    case SheetStatus::Open:
        return QStringLiteral("0");
    case SheetStatus::Active:
        return QStringLiteral("1");
    case SheetStatus::Closed:
        return QStringLiteral("2");
    }
    Q_UNREACHABLE();
}

std::optional<SheetStatus> SheetStatusFromCode(const QVariant& stored)
{
    if (stored.isNull())
        return std::nullopt;
    const QString code = stored.toString();
    for (SheetStatus status : AllSheetStatuses())
        if (code == SheetStatusCode(status))
            return status;
    return std::nullopt;
}

QString SheetStatusText(SheetStatus status)
{
    switch (status) {
    case SheetStatus::Open:
        return _SALESHEET_STAT_OPEN;
    case SheetStatus::Active:
        return _SALESHEET_STAT_ACTIVE;
    case SheetStatus::Closed:
        return _SALESHEET_STAT_CLOSE;
    }
    Q_UNREACHABLE();
}

std::optional<SheetStatus> SheetStatusFromText(const QString& text)
{
    for (SheetStatus status : AllSheetStatuses())
        if (text == SheetStatusText(status))
            return status;
    return std::nullopt;
}
