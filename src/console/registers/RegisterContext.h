#pragma once

#include "host/RecordUsage.h"
#include "host/Snapin.h"

#include <functional>
#include <vector>

namespace db {
class Connection;
}

namespace console {

// What a register window works with: the program's connection, the signed-in
// user, and the loaded snap-ins, asked for on each use so that no window keeps
// a module alive.
struct RegisterContext {
    db::Connection* connection = nullptr;
    qint32 userId = 0;
    std::function<std::vector<host::ComPtr<host::ISnapin>>()> snapins;

    // Interface T of every loaded snap-in that answers it.
    template <class T>
    std::vector<host::ComPtr<T>> modules() const
    {
        std::vector<host::ComPtr<T>> out;
        if (snapins)
            for (const auto& s : snapins())
                if (auto t = s.template query<T>())
                    out.push_back(std::move(t));
        return out;
    }
    // Where the modules' documents use the record.
    QStringList usage(host::IRecordUsage::Table table, qint64 id) const
    {
        QStringList lines;
        for (const auto& m : modules<host::IRecordUsage>())
            lines << m->RecordUsage(table, id);
        return lines;
    }
};

} // namespace console
