#include "host/GetDate.h"

#include "host/HostTexts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace host {

namespace {

GetDateHandler& handler()
{
    static GetDateHandler h;
    return h;
}

bool showCalendar(QDate& date)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(_CMN_TITLE_DATE);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setGridVisible(true);
    calendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    // Enter or a double click on a day chooses it, as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    date = calendar->selectedDate();
    return true;
}

} // namespace

bool GetDate(QDate& date)
{
    if (const GetDateHandler& h = handler())
        return h(date);
    return showCalendar(date);
}

GetDateHandler SetGetDateHandler(GetDateHandler h)
{
    return std::exchange(handler(), std::move(h));
}

} // namespace host
