#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

namespace console {

// Keeps the rows in which every word typed occurs, in any shown column, without
// regard to case or to the marks of č, ć, š, ž and đ: "mrezica" finds "Mrežica".
class PickerFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit PickerFilterModel(QObject* parent = nullptr);

    void setSearchText(const QString& text);
    // Lower case, diacritics removed, đ as d.
    static QString searchKey(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QStringList m_words;
};

} // namespace console
