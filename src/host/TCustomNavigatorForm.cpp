#include "host/TCustomNavigatorForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace host {

TCustomNavigatorForm::TCustomNavigatorForm(QWidget* parent)
    : QWidget(parent),
      SearchVLE(new widgets::ValueListEditor(this)),
      FindButton(new QPushButton(QStringLiteral("Traži"), this)),
      ClearButton(new QPushButton(QStringLiteral("Očisti"), this))
{
    SearchVLE->setObjectName(QStringLiteral("SearchVLE"));
    FindButton->setObjectName(QStringLiteral("FindButton"));
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    ClearButton->setToolTip(QStringLiteral("Briše sve uslove pretrage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SearchVLE, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ClearButton);
    buttons->addWidget(FindButton);
    layout->addLayout(buttons);

    connect(FindButton, &QPushButton::clicked, this, [this] { FindButtonClick(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    connect(SearchVLE, &widgets::ValueListEditor::returnPressed, this, [this] { FindButtonClick(); });
}

void TCustomNavigatorForm::SetSearchProps()
{
    SearchVLE->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    if (SearchVLE->rowCount() > 0)
        SearchVLE->setCurrentCell(0, 1);
}

void TCustomNavigatorForm::ParseSQL(QString&, db::Params&) {}

void TCustomNavigatorForm::ClearButtonClick()
{
    SearchVLE->clearValues();
}

void TCustomNavigatorForm::FindButtonClick()
{
    SearchVLE->commitEdit();
}

} // namespace host
