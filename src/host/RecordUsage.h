#pragma once

#include "host/HostExport.h"
#include "host/Interfaces.h"

#include <QStringList>

namespace host {

inline const QUuid IID_IRecordUsage{"{3F7A2C90-8E15-4D6B-B2C4-51E9A7D0C386}"};

// Where a module's documents use a record of the host's registers, so that the
// host refuses to delete what is still in use and says where. A snap-in answers
// it through QueryInterface.
class VINDRA_HOST_EXPORT IRecordUsage : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_IRecordUsage; }

    // The host tables asked about.
    enum class Table { Partner, Product, Warehouse, User };

    // One line per kind of use, naming the documents ("Zaključnice: 12/24,
    // 13/24"); empty when the module does not use the record. Raises db::Error.
    virtual QStringList RecordUsage(Table table, qint64 id) = 0;
};

} // namespace host
