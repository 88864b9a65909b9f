#include "ui/SalesheetNavigatorUnit.h"

#include "data/SalesheetDMUnit.h"
#include "db/Error.h"
#include "host/GetDate.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"
#include "data/SalesheetSearch.h"
#include "data/SheetStatus.h"
#include "resources/SalesheetResourceString.h"

using Editor = widgets::ValueListEditor::EditorKind;

namespace {

// The dates and the partner have a picker behind their button; the status
// offers its three texts.
Editor editorOf(const QString& key)
{
    if (key == QLatin1String("datefrom") || key == QLatin1String("dateto") || key == QLatin1String("partner"))
        return Editor::Ellipsis;
    if (key == QLatin1String("status"))
        return Editor::PickList;
    return Editor::Text;
}

} // namespace

TSalesheetNavigatorForm::TSalesheetNavigatorForm(QWidget* owner) : host::TCustomNavigatorForm(owner)
{
    host::help::setContext(this, host::help::SalesheetSearch);
    for (const TSalesheetSearch::Key& key : TSalesheetSearch::Keys())
        SearchVLE->addRow(key.name);
    connect(SearchVLE, &widgets::ValueListEditor::editButtonClicked, this,
            [this](const QString& key) { SearchVLEEditButtonClick(key); });
    if (SalesheetDM->connected()) {
        SetSearchProps();
        SearchKeysReady = true;
    }
}

void TSalesheetNavigatorForm::SetSearchProps()
{
    for (const TSalesheetSearch::Key& key : TSalesheetSearch::Keys()) {
        SearchVLE->setCaption(key.name, key.caption);
        SearchVLE->setEditorKind(key.name, editorOf(key.name));
    }
    QStringList statuses;
    for (SheetStatus status : AllSheetStatuses())
        statuses << SheetStatusText(status);
    SearchVLE->setPickList(QStringLiteral("status"), statuses);
    // Both pairs of names carry the same captions; the hint tells them apart.
    for (const char* key : {"responsiblefirstname", "responsiblelastname"})
        SearchVLE->setHint(QString::fromLatin1(key), _SALESHEET_RESP_HINT);
    for (const char* key : {"closedbyfirstname", "closedbylastname"})
        SearchVLE->setHint(QString::fromLatin1(key), _SALESHEET_CLOSED_HINT);
    host::TCustomNavigatorForm::SetSearchProps();
}

void TSalesheetNavigatorForm::ParseSQL(QString& statement, db::Params& params)
{
    TSalesheetSearch search;
    for (const TSalesheetSearch::Key& key : TSalesheetSearch::Keys())
        search.SetValue(key.name, SearchVLE->value(key.name));
    const db::Connection* c = SalesheetDM->connection();
    search.ParseSQL(statement, params, c ? c->dialect() : db::Dialect::of(db::Backend::SQLite));
}

void TSalesheetNavigatorForm::FindButtonClick()
{
    host::TCustomNavigatorForm::FindButtonClick();
    try {
        QString statement;
        db::Params params;
        ParseSQL(statement, params);
        TSalesheetSearch::Open(*SalesheetDM->SalesheetZQ, SalesheetDM->connection(), statement, params);
    } catch (const db::Error& e) {
        host::ShowError(e.message());
    }
}

void TSalesheetNavigatorForm::SearchVLEEditButtonClick(const QString& key)
{
    if (key == QLatin1String("datefrom") || key == QLatin1String("dateto")) {
        QDate date = QDate::currentDate();
        if (host::GetDate(date))
            SearchVLE->setValue(key, date.toString(QStringLiteral("yyyy-MM-dd")));
    } else if (key == QLatin1String("partner")) {
        // The partner row is typed as well; without the partner module the
        // button simply does nothing.
        host::ComPtr<host::IPartnerService> partners;
        if (!GlobalConsole || !GlobalConsole->GetService(partners))
            return;
        host::TPartnerDesc partner;
        if (partners->SelectPartner(partner))
            SearchVLE->setValue(key, partner.Name);
    }
}
