#pragma once

#include "host/HostExport.h"
#include "host/Console.h"
#include "host/Snapin.h"

#include <QPointer>

namespace host {

// Base of a module's snap-in: holds the console and answers the ISnapin
// queries from the members the derived constructor sets. QueryInterface answers
// ISnapin and IInterface; a derived snap-in overrides it to answer more and
// falls back to this one.
class VINDRA_HOST_EXPORT TCustomSnapin : public TInterfacedObject<ISnapin> {
public:
    explicit TCustomSnapin(IConsole* console);

    db::DataSet* GetDataSet() override;
    QString GetDescription() override;
    QPixmap GetImage() override;
    QString GetName() override;
    int GetSnapinType() override;

    IConsole* console() const { return m_console.get(); }

protected:
    ComPtr<IConsole> m_console;
    // The module's data module owns the dataset and outlives the snap-in.
    QPointer<db::DataSet> m_dataSet;
    QString m_description;
    QPixmap m_image;
    QString m_name;
    int m_snapinType = 0;
};

} // namespace host
