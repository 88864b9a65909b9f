#include "host/TCustomSnapin.h"

#include "db/DataSet.h"

namespace host {

TCustomSnapin::TCustomSnapin(IConsole* console) : m_console(console) {}

db::DataSet* TCustomSnapin::GetDataSet()
{
    return m_dataSet.data();
}

QString TCustomSnapin::GetDescription()
{
    return m_description;
}

QPixmap TCustomSnapin::GetImage()
{
    return m_image;
}

QString TCustomSnapin::GetName()
{
    return m_name;
}

int TCustomSnapin::GetSnapinType()
{
    return m_snapinType;
}

} // namespace host
