#pragma once

#include <QHash>
#include <QString>
#include <cstring>

// Remembers what a formula gave for given inputs. A formula's value depends on
// nothing but its text and the four inputs, so a remembered value never goes
// stale: the text is read from the database anew for every use and is part of
// the key, and so are the item's values. Saving one item then evaluates only
// the formulas whose item changed, not all of the sheet's. Failures are not
// remembered; an invalid formula fails again the next time.
class FormulaResultCache {
public:
    template <class Compute>
    double value(const QString& formula, double width, double height, double area, double quantity, Compute&& compute)
    {
        const Key key{formula, {bits(width), bits(height), bits(area), bits(quantity)}};
        const auto it = m_values.constFind(key);
        if (it != m_values.cend())
            return *it;
        const double v = compute(formula, width, height, area, quantity);
        if (m_values.size() >= kLimit)
            m_values.clear();
        m_values.insert(key, v);
        return v;
    }

private:
    // Enough for the sub-items of many large sheets.
    static constexpr qsizetype kLimit = 100000;

    struct Key {
        QString formula;
        quint64 inputs[4];
        friend bool operator==(const Key& a, const Key& b)
        {
            return std::memcmp(a.inputs, b.inputs, sizeof a.inputs) == 0 && a.formula == b.formula;
        }
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.formula, k.inputs[0], k.inputs[1], k.inputs[2], k.inputs[3]);
        }
    };
    // Inputs compare by their bits: the same value, the same result.
    static quint64 bits(double v)
    {
        quint64 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }

    QHash<Key, double> m_values;
};
