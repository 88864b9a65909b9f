#include "db/DataSet.h"

#include "db/Texts.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <algorithm>
#include <limits>

namespace db {

namespace {

// Orders two field values: nulls first, numbers by value, dates by date, text
// by its characters.
int compareValues(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::QDate: {
        const qint64 x = a.toDate().toJulianDay(), y = b.toDate().toJulianDay();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return QString::compare(a.toString(), b.toString());
    }
}

// Runs a handler of the dataset when one is set.
void fire(const DataSet::Handler& h, DataSet& ds)
{
    if (h)
        h(ds);
}

} // namespace

DataSet::DataSet(QObject* parent) : QObject(parent), m_fetchTimer(new QTimer(this))
{
    m_fetchTimer->setSingleShot(true);
    // No caller waits for a piece read from the event loop, so its failure is told.
    connect(m_fetchTimer, &QTimer::timeout, this, [this] {
        try {
            fetchPiece();
        } catch (const Error& e) {
            emit readFailed(e.message());
        }
    });
}

DataSet::~DataSet() = default;

Field& DataSet::addField(const FieldDef& def)
{
    if (isActive())
        throw Error(QStringLiteral("Polja se ne dodaju otvorenim podacima."));
    m_fields.push_back(std::make_unique<Field>(*this, def, int(m_fields.size())));
    m_fieldsDeclared = true;
    return *m_fields.back();
}

Field* DataSet::findField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& DataSet::field(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw Error(QStringLiteral("Polje „%1“ ne postoji u skupu %2.").arg(name, objectName()));
}

void DataSet::requireActive() const
{
    if (!isActive())
        throw Error(texts::NotActive + QLatin1Char(' ') + objectName());
}

void DataSet::requireEditing() const
{
    if (!isEditing())
        throw Error(texts::NotEditing + QLatin1Char(' ') + objectName());
}

void DataSet::open()
{
    if (isActive())
        return;
    fire(beforeOpen, *this);
    std::vector<Row> rows = fetchRows();
    for (Row& r : rows)
        r.id = nextBookmark();
    m_rows = std::move(rows);
    if (hasMoreRows())
        m_fetchTimer->start(0);
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_insertRow = -1;
    applySort();
    setState(State::Browse);
    if (onCalcFields)
        for (int r = 0; r < recordCount(); ++r)
            withViewRow(r, [this] { calcFields(); });
    fire(afterOpen, *this);
    notifyLayout();
    fire(afterScroll, *this);
}

void DataSet::close()
{
    if (!isActive())
        return;
    m_fetchTimer->stop();
    dropMoreRows();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_original = Record();
    m_pool.clear();
    m_cur = -1;
    m_insertRow = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    notifyLayout();
}

void DataSet::clearRows()
{
    requireActive();
    if (isEditing())
        cancel();
    m_rows.clear();
    m_pool.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    notifyLayout();
}

void DataSet::setTable(const QString& table, const QString& key)
{
    m_table = table.toLower();
    m_key = key;
}

void DataSet::refresh()
{
    requireActive();
    checkBrowseMode();
    // Back to the same record, told by its key.
    const Field* keyField = m_key.isEmpty() ? nullptr : findField(m_key);
    const int key = keyField ? keyField->index() : -1;
    const QVariant id = m_cur >= 0 && key >= 0 ? m_rows[size_t(m_cur)].values.value(key) : QVariant();
    m_fetchTimer->stop();
    dropMoreRows();
    m_rows.clear();
    m_pool.clear();
    setState(State::Inactive);
    open();
    if (id.isNull())
        return;
    // The record may be among those still to be read.
    if (!scrollToKey(key, id) && hasMoreRows()) {
        fetchAll();
        scrollToKey(key, id);
    }
}

bool DataSet::refreshRecord()
{
    requireActive();
    cancel();
    if (m_cur < 0 || m_cur >= recordCount())
        return false;
    if (fetchRecord(m_rows[size_t(m_cur)])) {
        calcFields();
        notifyRecord(m_cur);
        return true;
    }
    m_rows.erase(m_rows.begin() + m_cur);
    if (m_cur >= recordCount())
        m_cur = recordCount() - 1;
    m_bof = m_cur <= 0;
    m_eof = isEmpty();
    calcFields();
    notifyLayout();
    fire(afterScroll, *this);
    return false;
}

bool DataSet::scrollToKey(int key, const QVariant& id)
{
    for (int r = 0; r < recordCount(); ++r)
        if (compareValues(m_rows[size_t(r)].values.value(key), id) == 0) {
            scrollTo(r);
            return true;
        }
    return false;
}

template <class F> void DataSet::withViewRow(int row, F&& f) const
{
    const int saved = m_viewRow;
    m_viewRow = row;
    try {
        f();
    } catch (...) {
        m_viewRow = saved;
        throw;
    }
    m_viewRow = saved;
}

QVariant DataSet::currentValue(int i) const
{
    const int r = activeRow();
    if (r < 0 || r >= recordCount())
        return QVariant();
    return m_rows[size_t(r)].values.value(i);
}

void DataSet::setCurrentValue(int i, const QVariant& v)
{
    requireActive();
    const int r = activeRow();
    if (r < 0 || r >= recordCount())
        throw Error(QStringLiteral("Nema tekućeg zapisa u %1.").arg(objectName()));
    if (!m_inCalc && !isEditing())
        throw Error(texts::NotEditing + QLatin1Char(' ') + objectName());
    m_rows[size_t(r)].values.set(i, v);
    if (m_inCalc)
        return;
    // A changed value shows at once in the other fields computed from it.
    if (fieldAt(i).kind() != FieldKind::Calculated)
        calcFields();
    notifyRecord(r);
}

QVariant DataSet::oldValue(int i) const
{
    if (m_state == State::Edit)
        return m_original.value(i);
    return currentValue(i);
}

bool DataSet::isModified(int i) const
{
    if (m_state == State::Insert)
        return !currentValue(i).isNull();
    if (m_state != State::Edit)
        return false;
    const QVariant a = m_original.value(i);
    const QVariant b = currentValue(i);
    return a.isNull() != b.isNull() || (!a.isNull() && compareValues(a, b) != 0);
}

QVariant DataSet::valueAt(int row, int i) const
{
    if (row < 0 || row >= recordCount())
        return QVariant();
    return m_rows[size_t(row)].values.value(i);
}

QString DataSet::displayTextAt(int row, int i) const
{
    if (row < 0 || row >= recordCount() || i < 0 || i >= fieldCount())
        return QString();
    QString text;
    withViewRow(row, [&] { text = fieldAt(i).displayText(); });
    return text;
}

void DataSet::calcFields()
{
    if (!onCalcFields || m_inCalc)
        return;
    const int r = activeRow();
    if (r < 0)
        return;
    for (const auto& f : m_fields)
        if (f->kind() == FieldKind::Calculated)
            m_rows[size_t(r)].values.set(f->index(), QVariant());
    m_inCalc = true;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_inCalc = false;
        throw;
    }
    m_inCalc = false;
}

void DataSet::scrollTo(int row, bool notify)
{
    if (row < 0 || row >= recordCount())
        return;
    m_cur = row;
    calcFields();
    if (notify) {
        notifyScroll();
        fire(afterScroll, *this);
    }
}

void DataSet::first()
{
    requireActive();
    checkBrowseMode();
    m_bof = true;
    m_eof = isEmpty();
    scrollTo(0);
}

void DataSet::last()
{
    requireActive();
    checkBrowseMode();
    fetchAll();
    m_eof = true;
    m_bof = isEmpty();
    scrollTo(recordCount() - 1);
}

void DataSet::next()
{
    requireActive();
    checkBrowseMode();
    if (m_cur + 1 >= recordCount() && hasMoreRows())
        fetchPiece();
    if (m_cur + 1 < recordCount()) {
        m_bof = false;
        m_eof = false;
        scrollTo(m_cur + 1);
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_cur > 0) {
        m_eof = false;
        m_bof = false;
        scrollTo(m_cur - 1);
    } else {
        m_bof = true;
    }
}

void DataSet::setRecNo(int row)
{
    requireActive();
    checkBrowseMode();
    if (row < 0 || row >= recordCount())
        return;
    m_bof = m_eof = false;
    scrollTo(row);
}

bool DataSet::locate(const QString& name, const QVariant& value)
{
    requireActive();
    checkBrowseMode();
    fetchAll();
    const int i = field(name).index();
    const QVariant v = toFieldValue(value, fieldAt(i).type());
    for (int r = 0; r < recordCount(); ++r) {
        const QVariant x = m_rows[size_t(r)].values.value(i);
        if (x.isNull() == v.isNull() && (v.isNull() || compareValues(x, v) == 0)) {
            m_bof = m_eof = false;
            scrollTo(r);
            return true;
        }
    }
    return false;
}

DataSet::Bookmark DataSet::bookmark() const
{
    return m_cur >= 0 ? m_rows[size_t(m_cur)].id : 0;
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [b](const Row& r) { return r.id == b; });
}

bool DataSet::gotoBookmark(Bookmark b)
{
    requireActive();
    checkBrowseMode();
    for (int r = 0; r < recordCount(); ++r)
        if (m_rows[size_t(r)].id == b) {
            m_bof = m_eof = false;
            scrollTo(r);
            return true;
        }
    return false;
}

void DataSet::startNew(int position)
{
    requireActive();
    checkBrowseMode();
    fire(beforeInsert, *this);
    Row row = newRow();
    row.id = nextBookmark();
    QVector<QVariant> defaults(fieldCount());
    fillDefaults(defaults);
    row.values.assign(defaults);
    m_curBeforeInsert = m_cur;
    position = std::clamp(position, 0, recordCount());
    m_rows.insert(m_rows.begin() + position, std::move(row));
    m_cur = m_insertRow = position;
    m_bof = m_eof = false;
    setState(State::Insert);
    notifyLayout();
    try {
        fire(onNewRecord, *this);
        if (m_state == State::Insert)
            calcFields();
    } catch (...) {
        // A new-record rule that refuses abandons the insertion.
        if (m_state == State::Insert)
            cancel();
        throw;
    }
    if (m_state == State::Insert)
        notifyRecord(m_cur);
}

void DataSet::append()
{
    // A new record goes after the last one, also the last one not read yet.
    if (isActive() && !isEditing())
        fetchAll();
    startNew(recordCount());
}

void DataSet::insert()
{
    startNew(m_cur < 0 ? 0 : m_cur);
}

void DataSet::edit()
{
    requireActive();
    if (isEditing())
        return;
    if (isEmpty())
        throw Error(QStringLiteral("Nema zapisa za izmenu u %1.").arg(objectName()));
    fire(beforeEdit, *this);
    m_original = m_rows[size_t(m_cur)].values;
    setState(State::Edit);
}

void DataSet::checkRecord(const QVector<QVariant>& values) const
{
    for (const auto& f : m_fields) {
        if (f->kind() == FieldKind::Calculated)
            continue;
        const QVariant& v = values.value(f->index());
        const bool empty = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        if (f->required() && empty)
            throw Error(texts::FieldRequired.arg(f->label()));
        if (f->size() > 0 && !v.isNull() && (f->type() == FieldType::String) && v.toString().size() > f->size())
            throw Error(texts::FieldTooLong.arg(f->label()).arg(f->size()));
    }
}

void DataSet::addInputWriter(QObject* control, std::function<void()> write)
{
    removeInputWriter(control);
    m_inputWriters.emplace_back(control, std::move(write));
}

void DataSet::removeInputWriter(QObject* control)
{
    std::erase_if(m_inputWriters, [control](const auto& w) { return !w.first || w.first == control; });
}

void DataSet::writePendingInput()
{
    // Writing a field may run rules that post on their own.
    if (m_writingInput)
        return;
    const QScopedValueRollback writing(m_writingInput, true);
    const auto writers = m_inputWriters;
    for (const auto& [control, write] : writers)
        if (control)
            write();
}

void DataSet::post()
{
    requireEditing();
    writePendingInput();
    // Writing the input may have ended the edit.
    if (!isEditing())
        return;
    if (!runPost) {
        try {
            postOnce();
        } catch (...) {
            fire(onPostFailed, *this);
            throw;
        }
        return;
    }
    // Every attempt starts from the record as the post found it: one that
    // failed may have changed it (a number given afresh), or have been posted
    // before the transaction around it was lost.
    const Bookmark mark = m_rows[size_t(m_cur)].id;
    const Record typed = m_rows[size_t(m_cur)].values;
    const Record original = m_original;
    const State state = m_state;
    const auto pendingAgain = [&] {
        for (int r = 0; r < recordCount(); ++r)
            if (m_rows[size_t(r)].id == mark) {
                m_cur = r;
                m_rows[size_t(r)].values = typed;
                if (state == State::Insert)
                    m_insertRow = r;
            }
        m_original = original;
        setState(state);
        calcFields();
        notifyRecord(m_cur);
    };
    bool first = true;
    try {
        runPost(*this, [&] {
            if (!first)
                pendingAgain();
            first = false;
            postOnce();
        });
    } catch (...) {
        if (!isEditing())
            pendingAgain();
        fire(onPostFailed, *this);
        throw;
    }
}

void DataSet::postOnce()
{
    fire(beforePost, *this);
    // The before-post rule may have posted or cancelled on its own.
    if (!isEditing())
        return;
    Row& row = m_rows[size_t(m_cur)];
    const Bookmark mark = row.id;
    QVector<QVariant> values = row.values.toVector();
    checkRecord(values);
    const Record typed = row.values;
    // The record's write and what the after-post handler writes go together:
    // a handler that fails takes the write back with it.
    const auto scope = beginWrite();
    try {
        if (m_state == State::Insert) {
            writeInsert(values);
            // The key the database assigned.
            row.values.assign(values);
        } else {
            std::vector<bool> changed(size_t(fieldCount()), false);
            bool any = false;
            for (int i = 0; i < fieldCount(); ++i) {
                changed[size_t(i)] = isModified(i);
                any = any || (changed[size_t(i)] && fieldAt(i).kind() == FieldKind::Data);
            }
            if (any)
                writeUpdate(values, m_original.toVector(), changed);
        }
    } catch (const Error& e) {
        if (onPostError)
            onPostError(*this, e);
        throw;
    }
    const State was = m_state;
    setState(State::Browse);
    calcFields();
    notifyRecord(m_cur);
    try {
        fire(afterPost, *this);
        if (scope)
            scope->commit();
    } catch (...) {
        // Nothing was stored: the record is pending again as it was typed,
        // wherever the handler left the cursor.
        for (int r = 0; r < recordCount(); ++r)
            if (m_rows[size_t(r)].id == mark) {
                m_cur = r;
                m_rows[size_t(r)].values = typed;
            }
        setState(was);
        calcFields();
        notifyRecord(m_cur);
        throw;
    }
    m_insertRow = -1;
    m_original = Record();
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    fire(beforeCancel, *this);
    if (m_state == State::Insert) {
        m_rows.erase(m_rows.begin() + m_insertRow);
        m_insertRow = -1;
        m_cur = std::min(m_curBeforeInsert, recordCount() - 1);
        if (m_cur < 0 && !isEmpty())
            m_cur = 0;
        m_bof = m_eof = isEmpty();
        setState(State::Browse);
        calcFields();
        notifyLayout();
    } else {
        m_rows[size_t(m_cur)].values = m_original;
        m_original = Record();
        setState(State::Browse);
        calcFields();
        notifyRecord(m_cur);
    }
    fire(afterCancel, *this);
}

void DataSet::remove()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (isEmpty())
        throw Error(QStringLiteral("Nema zapisa za brisanje u %1.").arg(objectName()));
    {
        const auto scope = beginWrite();
        fire(beforeDelete, *this);
        writeDelete(m_rows[size_t(m_cur)].values.toVector());
        if (scope)
            scope->commit();
    }
    m_rows.erase(m_rows.begin() + m_cur);
    if (m_cur >= recordCount())
        m_cur = recordCount() - 1;
    m_bof = m_cur <= 0;
    m_eof = isEmpty();
    calcFields();
    notifyLayout();
    fire(afterDelete, *this);
    fire(afterScroll, *this);
}

void DataSet::checkBrowseMode()
{
    if (isEditing())
        post();
}

void DataSet::setSortedFields(const QString& spec)
{
    m_sortSpec = spec;
    if (!isActive())
        return;
    checkBrowseMode();
    fetchAll();
    sortKeepingCurrent();
    notifyLayout();
}

bool DataSet::sortKeepingCurrent()
{
    const Bookmark b = bookmark();
    if (!applySort())
        return false;
    for (int r = 0; r < recordCount(); ++r)
        if (m_rows[size_t(r)].id == b)
            m_cur = r;
    return true;
}

bool DataSet::applySort()
{
    if (m_sortSpec.trimmed().isEmpty() || m_rows.size() < 2)
        return false;
    std::vector<std::pair<int, bool>> keys;
    for (const QString& part : m_sortSpec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        const bool desc = words.size() > 1 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        keys.emplace_back(field(words[0]).index(), desc);
    }
    // Sorting positions over the sort values copied side by side, then moving
    // each record once, is much cheaper on a large list than reaching into the
    // records while comparing.
    const size_t n = m_rows.size();
    const size_t k = keys.size();
    std::vector<Record::Cell> values(n * k);
    for (size_t r = 0; r < n; ++r)
        for (size_t j = 0; j < k; ++j)
            values[r * k + j] = m_rows[r].values.cell(keys[j].first);
    const auto before = [&](int a, int b) {
        for (size_t j = 0; j < k; ++j)
            if (const int c = Record::compare(values[size_t(a) * k + j], values[size_t(b) * k + j], m_pool); c != 0)
                return keys[j].second ? c > 0 : c < 0;
        return false;
    };
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    // Rows the source already gives in this order (a list ordered by the
    // database) stay where they are.
    if (std::is_sorted(order.begin(), order.end(), before))
        return false;
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order)
        sorted.push_back(std::move(m_rows[size_t(i)]));
    m_rows = std::move(sorted);
    return true;
}

void DataSet::fetchAll()
{
    if (!hasMoreRows())
        return;
    m_fetchTimer->stop();
    while (hasMoreRows())
        appendRows(readMore(std::numeric_limits<int>::max()));
    fetchEnded();
}

// A source that failed gives nothing more: the records read so far stay.
std::vector<DataSet::Row> DataSet::readMore(int max)
{
    try {
        return fetchMoreRows(max);
    } catch (const Error&) {
        m_fetchTimer->stop();
        dropMoreRows();
        throw;
    }
}

// One piece, as much as keeps the user interface responsive; the timer brings
// the next one after the events that waited.
void DataSet::fetchPiece()
{
    if (!isActive() || !hasMoreRows())
        return;
    QElapsedTimer spent;
    spent.start();
    while (hasMoreRows() && spent.elapsed() < 15)
        appendRows(readMore(500));
    if (hasMoreRows())
        m_fetchTimer->start(0);
    else
        fetchEnded();
}

void DataSet::appendRows(std::vector<Row> rows)
{
    if (rows.empty())
        return;
    const int first = recordCount();
    const int last = first + int(rows.size()) - 1;
    const bool quiet = m_controlsDisabled > 0;
    if (quiet)
        m_pendingRefresh = true;
    else
        emit rowsAboutToBeAppended(first, last);
    // A row being inserted stays where the user put it; the source's rows go after it.
    for (Row& r : rows) {
        r.id = nextBookmark();
        m_rows.push_back(std::move(r));
    }
    if (onCalcFields)
        for (int r = first; r <= last; ++r)
            withViewRow(r, [this] { calcFields(); });
    if (!quiet)
        emit rowsAppended();
}

// The source's order and the client's may differ (texts compare by their
// characters here, by the server's collation there): once everything is in,
// the client's order holds.
void DataSet::fetchEnded()
{
    if (!isEditing() && sortKeepingCurrent())
        notifyLayout();
}

void DataSet::disableControls()
{
    ++m_controlsDisabled;
}

void DataSet::enableControls()
{
    if (m_controlsDisabled == 0)
        return;
    if (--m_controlsDisabled == 0 && m_pendingRefresh) {
        m_pendingRefresh = false;
        emit layoutReset();
        emit scrolled(m_cur);
    }
}

void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void DataSet::notifyLayout()
{
    if (m_controlsDisabled > 0) {
        m_pendingRefresh = true;
        return;
    }
    emit layoutReset();
    emit scrolled(m_cur);
}

void DataSet::notifyRecord(int row)
{
    if (m_controlsDisabled > 0) {
        m_pendingRefresh = true;
        return;
    }
    emit recordChanged(row);
}

void DataSet::notifyScroll()
{
    if (m_controlsDisabled > 0) {
        m_pendingRefresh = true;
        return;
    }
    emit scrolled(m_cur);
}

} // namespace db
