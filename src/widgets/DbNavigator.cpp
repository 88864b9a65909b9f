#include "widgets/DbNavigator.h"

#include "widgets/MessageHooks.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

namespace widgets {

namespace {

struct ButtonText {
    const char* glyph;
    const char* hint;
};

// In the order of the Button bits.
const ButtonText kButtons[] = {
    {"|◀", "Prvi"},    {"◀", "Prethodni"},  {"▶", "Sledeći"}, {"▶|", "Poslednji"},
    {"+", "Dodaj"},    {"−", "Izbriši"},    {"✓", "Sačuvaj"}, {"✕", "Otkaži"},
};

int indexOf(DbNavigator::Button b)
{
    int i = 0;
    while ((1 << i) != int(b))
        ++i;
    return i;
}

} // namespace

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    int bit = 1;
    for (const ButtonText& t : kButtons) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(t.glyph));
        b->setToolTip(QString::fromUtf8(t.hint));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(24);
        const auto which = Button(bit);
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        layout->addWidget(b);
        m_buttons << b;
        bit <<= 1;
    }
    layout->addStretch();
    updateButtons();
}

void DbNavigator::setDataSource(db::DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &db::DataSource::dataSetChanged, this, &DbNavigator::attach);
    attach();
}

void DbNavigator::attach()
{
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_attached = m_source ? m_source->dataSet() : nullptr;
    if (db::DataSet* ds = m_attached) {
        m_links << connect(ds, &db::DataSet::stateChanged, this, [this] {
            // A state change is the one signal a dataset sends while its
            // controls are disabled, and it may be followed by no refresh:
            // look again once the work that disabled them is over.
            if (!m_attached->controlsDisabled()) {
                updateButtons();
            } else if (!m_recheckPending) {
                m_recheckPending = true;
                QTimer::singleShot(0, this, [this] {
                    m_recheckPending = false;
                    updateButtons();
                });
            }
        });
        m_links << connect(ds, &db::DataSet::scrolled, this, &DbNavigator::updateButtons);
        m_links << connect(ds, &db::DataSet::layoutReset, this, &DbNavigator::updateButtons);
    }
    updateButtons();
}

void DbNavigator::setVisibleButtons(Buttons buttons)
{
    m_visible = buttons;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setVisible(buttons.testFlag(Button(1 << i)));
}

void DbNavigator::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateButtons();
}

void DbNavigator::setFlat(bool flat)
{
    for (QToolButton* b : std::as_const(m_buttons))
        b->setAutoRaise(flat);
}

QToolButton* DbNavigator::button(Button b) const
{
    return m_buttons[indexOf(b)];
}

void DbNavigator::updateButtons()
{
    const db::DataSet* ds = m_attached;
    if (ds && ds->controlsDisabled())
        return;
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    const bool back = active && !ds->bof();
    const bool forward = active && !ds->eof();
    button(First)->setEnabled(back);
    button(Prior)->setEnabled(back);
    button(Next)->setEnabled(forward);
    button(Last)->setEnabled(forward);
    button(Insert)->setEnabled(active && !m_readOnly);
    button(Delete)->setEnabled(active && !ds->isEmpty() && !m_readOnly);
    button(Post)->setEnabled(editing);
    button(Cancel)->setEnabled(editing);
}

void DbNavigator::click(Button b)
{
    if (!button(b)->isEnabled())
        return;
    try {
        run(b);
    } catch (const db::Error& e) {
        showError(e.message());
    }
    updateButtons();
}

void DbNavigator::run(Button b)
{
    db::DataSet* ds = m_attached;
    switch (b) {
    case First:
        ds->checkBrowseMode();
        ds->first();
        break;
    case Prior:
        ds->checkBrowseMode();
        ds->prior();
        break;
    case Next:
        ds->checkBrowseMode();
        ds->next();
        break;
    case Last:
        ds->checkBrowseMode();
        ds->last();
        break;
    case Insert:
        ds->checkBrowseMode();
        ds->insert();
        break;
    case Delete:
        if (m_confirmDelete && !confirm(m_deleteQuestion ? m_deleteQuestion() : deleteRecordQuestion()))
            return;
        // A row not yet posted is only dropped.
        if (ds->state() == db::DataSet::State::Insert)
            ds->cancel();
        else
            ds->remove();
        break;
    case Post:
        ds->post();
        break;
    case Cancel:
        ds->cancel();
        break;
    case AllButtons:
        break;
    }
}

} // namespace widgets
