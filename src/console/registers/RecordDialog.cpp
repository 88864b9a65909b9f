#include "console/registers/RecordDialog.h"

#include "db/Connection.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace console {

RecordDialog::RecordDialog(RegisterStore& store, std::optional<qint64> id, QWidget* parent)
    : QDialog(parent), m_store(store), m_id(id), m_form(new QFormLayout), m_layout(new QVBoxLayout(this))
{
    const RegisterSpec& spec = store.spec();
    setObjectName(spec.objectName + QStringLiteral("Form"));
    host::help::setContext(this, spec.helpContext);
    const RegisterStore::Values values = id ? store.load(*id) : store.defaults();
    setWindowTitle(id ? QStringLiteral("%1 — %2").arg(spec.recordTitle, values.value(0).toString())
                      : QStringLiteral("%1 — novi").arg(spec.recordTitle));

    for (int i = 0; i < spec.fields.size(); ++i) {
        const RegisterField& f = spec.fields[i];
        QWidget* w = nullptr;
        if (f.kind == RegisterField::Kind::Flag) {
            auto* box = new QCheckBox(this);
            box->setChecked(values[i].toBool());
            connect(box, &QCheckBox::toggled, this, [this] { m_modified = true; });
            w = box;
        } else {
            auto* edit = new QLineEdit(this);
            // No length limit on the editor: a pasted text that is too long is
            // refused when saved, never cut without a word.
            if (f.kind == RegisterField::Kind::Text) {
                edit->setText(values[i].toString());
            } else {
                edit->setText(numberText(values[i], f.kind));
                edit->setAlignment(Qt::AlignRight);
            }
            if (f.size > 0)
                edit->setMinimumWidth(qMin(f.size, 40) * edit->fontMetrics().averageCharWidth());
            connect(edit, &QLineEdit::textEdited, this, [this] { m_modified = true; });
            w = edit;
        }
        w->setObjectName(f.column);
        m_editors << w;
        m_form->addRow((f.required ? QStringLiteral("%1 *:") : QStringLiteral("%1:")).arg(f.label), w);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    m_save = buttons->button(QDialogButtonBox::Save);
    m_save->setText(QStringLiteral("Sačuvaj"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("Otkaži"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_save, &QPushButton::clicked, this, &RecordDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &RecordDialog::reject);

    m_layout->addLayout(m_form);
    m_layout->addStretch();
    m_layout->addWidget(buttons);
    if (!m_editors.isEmpty())
        m_editors.first()->setFocus();
}

QWidget* RecordDialog::editor(const QString& column) const
{
    const int i = m_store.spec().indexOf(column);
    return i < 0 ? nullptr : m_editors[i];
}

void RecordDialog::addSection(QWidget* section)
{
    m_layout->insertWidget(m_layout->count() - 2, section);
}

RegisterStore::Values RecordDialog::values() const
{
    const RegisterSpec& spec = m_store.spec();
    RegisterStore::Values v(spec.fields.size());
    for (int i = 0; i < spec.fields.size(); ++i) {
        const RegisterField& f = spec.fields[i];
        if (f.kind == RegisterField::Kind::Flag) {
            v[i] = static_cast<QCheckBox*>(m_editors[i])->isChecked();
            continue;
        }
        const QString text = static_cast<QLineEdit*>(m_editors[i])->text();
        if (f.kind == RegisterField::Kind::Text) {
            v[i] = text;
        } else if (!text.trimmed().isEmpty()) {
            const auto d = parseNumber(text);
            if (!d)
                throw FieldError(i, QStringLiteral("„%1“ nije ispravna vrednost polja „%2“.").arg(text.trimmed(), f.label));
            v[i] = *d;
        }
    }
    return v;
}

bool RecordDialog::save()
{
    // A new record that was refused stays new: nothing of it was written.
    const std::optional<qint64> before = m_id;
    try {
        if (beforeSave)
            beforeSave();
        const RegisterStore::Values v = values();
        db::Connection::Transaction tx(m_store.connection());
        if (m_id)
            m_store.update(*m_id, v);
        else
            m_id = m_store.insert(v);
        if (afterSave)
            afterSave(*m_id);
        tx.commit();
    } catch (const FieldError& e) {
        m_id = before;
        host::ShowError(e.message());
        focusField(e.field());
        return false;
    } catch (const db::Error& e) {
        m_id = before;
        host::ShowError(e.message());
        return false;
    }
    m_modified = false;
    setWindowTitle(QStringLiteral("%1 — %2").arg(m_store.spec().recordTitle, m_store.nameOf(*m_id)));
    return true;
}

void RecordDialog::accept()
{
    if (save())
        QDialog::accept();
}

void RecordDialog::reject()
{
    if (m_modified) {
        switch (host::ShowMessage(QStringLiteral("Sačuvati izmene?"), host::MessageKind::Confirmation,
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
        case QMessageBox::Save:
            accept();
            return;
        case QMessageBox::Discard:
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}

void RecordDialog::focusField(int field)
{
    if (field < 0 || field >= m_editors.size())
        return;
    m_editors[field]->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(m_editors[field]))
        edit->selectAll();
}

QString RecordDialog::numberText(const QVariant& value, RegisterField::Kind kind)
{
    if (value.isNull())
        return {};
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return kind == RegisterField::Kind::Amount ? locale.toString(value.toDouble(), 'f', 2)
                                               : locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
}

std::optional<double> RecordDialog::parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double d = QLocale().toDouble(t, &ok);
    if (!ok) {
        QString c = t;
        c.replace(QLatin1Char(','), QLatin1Char('.'));
        d = QLocale::c().toDouble(c, &ok);
    }
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace console
