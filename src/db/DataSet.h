#pragma once

#include "db/DbExport.h"
#include "db/Error.h"
#include "db/Field.h"
#include "db/Record.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace db {

// A live dataset: a list of records with one current record, a state and events,
// as the module's forms and rules expect of it. Subclasses supply where the rows
// come from and where they go (Query: a statement; MemDataSet: memory).
class VINDRA_DB_EXPORT DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Handler = std::function<void(DataSet&)>;
    // A bookmark names a record whatever the sort or the position.
    using Bookmark = qint64;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // Field list. Fields declared before open are fixed: a statement must return
    // every declared data and joined field. Without declarations open creates
    // the fields from the result.
    Field& addField(const FieldDef& def);
    Field& field(const QString& name) const;      // raises db::Error when missing
    Field* findField(const QString& name) const;  // nullptr when missing
    int fieldCount() const { return int(m_fields.size()); }
    Field& fieldAt(int i) const { return *m_fields[size_t(i)]; }

    // The table a post writes and the column that tells its rows apart (a
    // refresh finds the current record again by it). A dataset that names
    // none can be read but not written.
    void setTable(const QString& table, const QString& key);
    const QString& tableName() const { return m_table; }
    const QString& keyField() const { return m_key; }

    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isBrowsing() const { return m_state == State::Browse; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Closes and opens again, keeping the position when the record is still there.
    void refresh();
    // Reads the current record again as the source holds it now; what was
    // typed into it and not posted is dropped. False when the source has it
    // no more: then it is gone from the dataset as well.
    bool refreshRecord();

    // Navigation.
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_rows.empty(); }
    // The records read so far: a source read in pieces gives the rest while
    // the event loop runs, or at once when they are needed (see fetchAll).
    int recordCount() const { return int(m_rows.size()); }
    // True while the source still has records to give.
    bool isFetching() const { return hasMoreRows(); }
    // Reads every record the source still has.
    void fetchAll();
    int recNo() const { return m_cur; }          // 0-based, -1 when empty
    void setRecNo(int row);
    bool locate(const QString& field, const QVariant& value);
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark b);
    bool bookmarkValid(Bookmark b) const;

    // Editing.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    // Posts when editing, does nothing when browsing.
    void checkBrowseMode();
    // Raises what a post would refuse in a record of these values (one per
    // field, in the fields' order), so that rows written together in one
    // statement are held to the rules of a post.
    void checkValues(const QVector<QVariant>& values) const { checkRecord(values); }
    // A control that holds input not yet written into the record (an open
    // cell editor) writes it when the record is posted, so that a post from
    // any button, key or rule saves what the user sees. A writer raises
    // db::Error when the field refuses the input; the post then stops.
    void addInputWriter(QObject* control, std::function<void()> write);
    void removeInputWriter(QObject* control);

    // Client-side sort, e.g. "documentdate DESC, salesheetid DESC". Kept for
    // later opens; an empty text keeps the order of the source.
    void setSortedFields(const QString& spec);
    const QString& sortedFields() const { return m_sortSpec; }

    // Bound controls ignore changes while the counter is above zero and refresh
    // once when it returns to zero.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    // Value access for views: any record, not only the current one.
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;

    // Events.
    Handler beforeOpen, afterOpen, beforeInsert, onNewRecord, beforeEdit, beforePost, afterPost,
        beforeCancel, afterCancel, beforeDelete, afterDelete, afterScroll, onCalcFields;
    // Writing a posted record failed: the handler may raise a clearer error in
    // its place; when it returns, the original error goes on.
    std::function<void(DataSet&, const Error&)> onPostError;
    // Runs a post's one attempt (the before-post handler, the write and the
    // after-post handler), for a dataset whose posts must run inside a write
    // transaction that may be run again. Each attempt starts from the record
    // as the post found it. Without it the attempt runs once.
    std::function<void(DataSet&, const std::function<void()>& attempt)> runPost;
    // A post failed and the record is pending again as it was typed; the
    // handler may drop it (cancel) where a half-done save must not show.
    Handler onPostFailed;

    // The record buffer of the current record (used by Field).
    QVariant currentValue(int fieldIndex) const;
    void setCurrentValue(int fieldIndex, const QVariant& v);
    QVariant oldValue(int fieldIndex) const;
    bool isModified(int fieldIndex) const;

signals:
    // Rows were added, removed, reordered, or the dataset opened or closed.
    void layoutReset();
    // Values of one record changed.
    void recordChanged(int row);
    // The current record moved.
    void scrolled(int row);
    void stateChanged(db::DataSet::State state);
    // Records first..last are about to be added at the end, and have been.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    // Reading the rest of the records while the event loop ran failed; the
    // records read so far stay, and nothing more is read.
    void readFailed(const QString& message);

protected:
    struct Row {
        Record values;
        Bookmark id = 0;
    };
    // An empty record of this dataset's fields.
    Row newRow() { return Row{Record(&m_pool, fieldCount()), 0}; }
    // Fetches all rows of the source, or the first piece of them when it says it
    // has more; subclasses create fields when none are declared.
    virtual std::vector<Row> fetchRows() = 0;
    virtual bool hasMoreRows() const { return false; }
    // Up to max further rows, in the source's order.
    virtual std::vector<Row> fetchMoreRows(int max)
    {
        Q_UNUSED(max);
        return {};
    }
    // Forgets the rows not yet read.
    virtual void dropMoreRows() {}
    // Writes a posted record; for an insert the subclass may fill the key into values.
    virtual void writeInsert(QVector<QVariant>& values) = 0;
    virtual void writeUpdate(const QVector<QVariant>& values, const QVector<QVariant>& old,
                             const std::vector<bool>& changed) = 0;
    virtual void writeDelete(const QVector<QVariant>& values) = 0;
    // Reads the stored values of the record into row; false when the source
    // has it no more. A source that cannot tell leaves it as it is.
    virtual bool fetchRecord(Row& row)
    {
        Q_UNUSED(row);
        return true;
    }
    // A deletion and what its before-delete handler writes happen together or
    // not at all: the scope is committed after the row's own delete.
    class WriteScope {
    public:
        virtual ~WriteScope() = default;
        virtual void commit() = 0;
    };
    virtual std::unique_ptr<WriteScope> beginWrite() { return nullptr; }
    // Defaults of a new record (column defaults of the own table).
    virtual void fillDefaults(QVector<QVariant>& values) { Q_UNUSED(values); }
    // Checks before writing: required and sizes. Subclasses may add.
    virtual void checkRecord(const QVector<QVariant>& values) const;

    Bookmark nextBookmark() { return ++m_lastBookmark; }
    // Drops every record, staying open.
    void clearRows();
    std::vector<std::unique_ptr<Field>> m_fields;
    bool m_fieldsDeclared = false;

private:
    void setState(State s);
    // One attempt of post: its handlers and its write, together or not at all.
    void postOnce();
    void scrollTo(int row, bool notify = true);
    void calcFields();
    // Sorts in the client-side order; false when the records were in it already.
    bool applySort();
    // applySort, the current record staying current.
    bool sortKeepingCurrent();
    // Makes current the record whose key field is id; false when none is.
    bool scrollToKey(int key, const QVariant& id);
    std::vector<Row> readMore(int max);
    void appendRows(std::vector<Row> rows);
    void fetchPiece();
    void fetchEnded();
    void notifyLayout();
    void notifyRecord(int row);
    void notifyScroll();
    void startNew(int position);
    void requireActive() const;
    void requireEditing() const;
    void writePendingInput();
    int activeRow() const { return m_viewRow >= 0 ? m_viewRow : m_cur; }
    template <class F> void withViewRow(int row, F&& f) const;

    QString m_table, m_key;
    StringPool m_pool;
    std::vector<Row> m_rows;      // the current record is edited in place
    Record m_original;            // its values before edit, for cancel and changed columns
    int m_cur = -1;
    int m_insertRow = -1;         // row added by insert/append until posted
    bool m_bof = true, m_eof = true;
    State m_state = State::Inactive;
    QString m_sortSpec;
    int m_controlsDisabled = 0;
    bool m_pendingRefresh = false;
    bool m_inCalc = false;
    mutable int m_viewRow = -1;   // a record other than the current one, while a view reads it
    int m_curBeforeInsert = -1;
    Bookmark m_lastBookmark = 0;
    QTimer* m_fetchTimer = nullptr;  // reads the next piece when the event loop is idle
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_inputWriters;
    bool m_writingInput = false;
};

// Keeps a dataset's bound controls quiet while it lives, however the scope ends:
// for walks over the records that the user should not see.
class VINDRA_DB_EXPORT ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& m_ds;
};

} // namespace db
