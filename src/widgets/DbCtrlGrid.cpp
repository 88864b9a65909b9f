#include "widgets/DbCtrlGrid.h"

#include "widgets/MessageHooks.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace widgets {

namespace {

const char* const kPanelProperty = "dbCtrlGridPanel";

} // namespace

DbCtrlGrid::DbCtrlGrid(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* holder = new QWidget(this);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    outer->addWidget(holder, 1);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    outer->addWidget(m_scrollBar);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &DbCtrlGrid::setTopRow);
    setFocusPolicy(Qt::StrongFocus);
    rebuildPanels();
}

void DbCtrlGrid::setDataSource(db::DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &db::DataSource::dataSetChanged, this, &DbCtrlGrid::attach);
    for (const Panel& p : std::as_const(m_panels))
        p.view->setDataSource(source);
    attach();
}

void DbCtrlGrid::attach()
{
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_attached = m_source ? m_source->dataSet() : nullptr;
    if (db::DataSet* ds = m_attached) {
        m_links << connect(ds, &db::DataSet::layoutReset, this, &DbCtrlGrid::followCurrent);
        m_links << connect(ds, &db::DataSet::scrolled, this, &DbCtrlGrid::followCurrent);
    }
    followCurrent();
}

void DbCtrlGrid::setPanelFactory(PanelFactory factory)
{
    m_factory = std::move(factory);
    rebuildPanels();
}

void DbCtrlGrid::setRowCount(int panels)
{
    m_rowCount = std::max(1, panels);
    rebuildPanels();
}

void DbCtrlGrid::setPanelHeight(int pixels)
{
    m_panelHeight = std::max(1, pixels);
    for (const Panel& p : std::as_const(m_panels))
        p.frame->setFixedHeight(m_panelHeight);
    updateGeometry();
}

void DbCtrlGrid::rebuildPanels()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_panels.clear();
    for (int i = 0; i < m_rowCount; ++i) {
        Panel p;
        p.frame = new QFrame(m_column->parentWidget());
        p.frame->setFrameShape(QFrame::StyledPanel);
        p.frame->setFixedHeight(m_panelHeight);
        p.frame->setAutoFillBackground(true);
        p.view = new RecordView(p.frame);
        p.view->pin(-1);
        p.view->setDataSource(m_source);
        if (m_factory)
            m_factory(p.frame, p.view);
        watch(p.frame, i);
        for (QWidget* child : p.frame->findChildren<QWidget*>())
            watch(child, i);
        m_column->addWidget(p.frame);
        m_panels << p;
    }
    m_column->addStretch();
    updateGeometry();
    showRows();
}

void DbCtrlGrid::watch(QObject* object, int panel)
{
    object->setProperty(kPanelProperty, panel);
    object->installEventFilter(this);
}

int DbCtrlGrid::panelOf(QObject* object) const
{
    const QVariant v = object->property(kPanelProperty);
    return v.isValid() ? v.toInt() : -1;
}

void DbCtrlGrid::followCurrent()
{
    const db::DataSet* ds = m_attached;
    const int row = ds && ds->isActive() ? ds->recNo() : -1;
    if (row >= 0) {
        if (row < m_topRow)
            m_topRow = row;
        else if (row >= m_topRow + m_rowCount)
            m_topRow = row - m_rowCount + 1;
    }
    showRows();
}

void DbCtrlGrid::setTopRow(int row)
{
    m_topRow = row;
    showRows();
}

void DbCtrlGrid::showRows()
{
    const db::DataSet* ds = m_attached;
    const int count = ds && ds->isActive() ? ds->recordCount() : 0;
    const int maxTop = std::max(0, count - m_rowCount);
    m_topRow = std::clamp(m_topRow, 0, maxTop);
    for (int i = 0; i < m_panels.size(); ++i) {
        const int row = m_topRow + i;
        m_panels[i].view->pin(row < count ? row : -1);
        m_panels[i].frame->setVisible(row < count);
    }
    {
        const QSignalBlocker quiet(m_scrollBar);
        m_scrollBar->setRange(0, maxTop);
        m_scrollBar->setPageStep(m_rowCount);
        m_scrollBar->setValue(m_topRow);
    }
    updateHighlight();
}

void DbCtrlGrid::updateHighlight()
{
    for (const Panel& p : std::as_const(m_panels)) {
        const bool current = p.view->isCurrent();
        if (p.frame->property("current").toBool() == current && p.frame->property("current").isValid())
            continue;
        p.frame->setProperty("current", current);
        QPalette pal = palette();
        if (current)
            pal.setColor(QPalette::Window, pal.color(QPalette::Highlight).lighter(175));
        p.frame->setPalette(pal);
    }
}

QWidget* DbCtrlGrid::panel(int i) const
{
    return i >= 0 && i < m_panels.size() ? m_panels[i].frame : nullptr;
}

RecordView* DbCtrlGrid::panelView(int i) const
{
    return i >= 0 && i < m_panels.size() ? m_panels[i].view : nullptr;
}

bool DbCtrlGrid::isPanelCurrent(int i) const
{
    return i >= 0 && i < m_panels.size() && m_panels[i].view->isCurrent();
}

void DbCtrlGrid::activate(int panel)
{
    if (panel < 0 || panel >= m_panels.size() || !m_panels[panel].view->hasRecord())
        return;
    try {
        m_panels[panel].view->makeCurrent();
    } catch (const db::Error& e) {
        showError(e.message());
    }
}

bool DbCtrlGrid::eventFilter(QObject* watched, QEvent* e)
{
    const int panel = panelOf(watched);
    if (panel < 0)
        return QWidget::eventFilter(watched, e);
    // Presses and double-clicks that no control takes reach the panel itself.
    const bool onPanel = watched == m_panels[panel].frame;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (onPanel)
            activate(panel);
        break;
    case QEvent::FocusIn:
        // The focus coming back from a message box is no new choice.
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason)
            activate(panel);
        break;
    case QEvent::MouseButtonDblClick:
        if (onPanel && m_panels[panel].view->hasRecord()) {
            activate(panel);
            emit panelDoubleClicked(m_panels[panel].view->row());
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void DbCtrlGrid::move(int by)
{
    db::DataSet* ds = m_attached;
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    try {
        ds->setRecNo(std::clamp(ds->recNo() + by, 0, ds->recordCount() - 1));
    } catch (const db::Error& e) {
        showError(e.message());
    }
}

void DbCtrlGrid::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
        move(-1);
        break;
    case Qt::Key_Down:
        move(1);
        break;
    case Qt::Key_PageUp:
        move(-m_rowCount);
        break;
    case Qt::Key_PageDown:
        move(m_rowCount);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void DbCtrlGrid::wheelEvent(QWheelEvent* e)
{
    QCoreApplication::sendEvent(m_scrollBar, e);
}

QSize DbCtrlGrid::sizeHint() const
{
    const QSize inner = m_column->parentWidget()->sizeHint();
    return {inner.width() + m_scrollBar->sizeHint().width(), m_rowCount * m_panelHeight};
}

} // namespace widgets
