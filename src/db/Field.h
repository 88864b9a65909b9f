#pragma once

#include "db/DbExport.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {

class DataSet;

enum class FieldType { Integer, Id, Double, Date, String, Boolean, Memo };

// Where a field's value comes from: a column of the query's own table (written
// back on post), a joined column (shown only), or a value computed in memory.
enum class FieldKind { Data, Joined, Calculated };

struct VINDRA_DB_EXPORT FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;            // characters for String fields; 0 = no limit known
    QString label;
    QString displayFormat;   // "0.00", "0.###", "dd.mm.yyyy" ...
    bool required = false;
    FieldKind kind = FieldKind::Data;
    bool visible = true;
};

// One column of a dataset, bound to the dataset's current record.
class VINDRA_DB_EXPORT Field {
public:
    Field(DataSet& ds, FieldDef def, int index) : m_ds(ds), m_def(std::move(def)), m_index(index) {}

    const QString& name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    FieldKind kind() const { return m_def.kind; }
    int size() const { return m_def.size; }
    const QString& label() const { return m_def.label.isEmpty() ? m_def.name : m_def.label; }
    const QString& displayFormat() const { return m_def.displayFormat; }
    bool required() const { return m_def.required; }
    bool visible() const { return m_def.visible; }
    int index() const { return m_index; }
    DataSet& dataSet() const { return m_ds; }
    FieldDef& def() { return m_def; }
    const FieldDef& def() const { return m_def; }

    QVariant value() const;
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }
    bool isNull() const;

    QString asString() const;       // null gives ""
    double asDouble() const;        // null gives 0
    qint32 asInteger() const;       // null gives 0; outside 32 bits raises db::Error
    qint64 asLargeInt() const;
    QDate asDate() const;
    bool asBoolean() const;

    // The text shown for the field: through onGetText when set, else by its
    // display format with the locale's decimal separator.
    QString displayText() const;
    // The text offered for editing (onGetText with display = false, else raw).
    QString editText() const;
    // Sets the value from text typed by a user; raises db::Error when the text is
    // not a value of the field's type.
    void setText(const QString& text);

    // Get-text event: (field, text, display flag).
    std::function<void(const Field&, QString&, bool)> onGetText;

private:
    DataSet& m_ds;
    FieldDef m_def;
    int m_index;
};

// A value converted to what a field of the type holds (null stays null).
VINDRA_DB_EXPORT QVariant toFieldValue(const QVariant& v, FieldType t);

// Formats a number by a picture of "0", "#" and "." ("0.00", "0.###"): the
// locale's decimal separator, no grouping.
VINDRA_DB_EXPORT QString formatNumber(double v, const QString& picture);

} // namespace db
