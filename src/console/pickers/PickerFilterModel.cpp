#include "console/pickers/PickerFilterModel.h"

#include "console/pickers/PickerTableModel.h"

#include <QRegularExpression>

namespace console {

PickerFilterModel::PickerFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(PickerTableModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void PickerFilterModel::setSearchText(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = searchKey(text).split(blanks, Qt::SkipEmptyParts);
    if (words == m_words)
        return;
    m_words = words;
    invalidateFilter();
}

QString PickerFilterModel::searchKey(const QString& text)
{
    const QString decomposed = text.toCaseFolded().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += c == QChar(0x0111) ? QChar(u'd') : c; // đ has no decomposition
    }
    return out;
}

bool PickerFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_words.isEmpty())
        return true;
    const QString key = sourceModel()->index(sourceRow, 0, sourceParent).data(PickerTableModel::SearchRole).toString();
    for (const QString& w : m_words)
        if (!key.contains(w))
            return false;
    return true;
}

} // namespace console
