#pragma once

#include "host/HostExport.h"
#include "host/Interfaces.h"

#include <QString>

class QWidget;

namespace host {

inline const QUuid IID_IDocumentViewer{"{65347A4B-5A07-4760-B38E-5C3C50D5CC40}"};

// Opens one document of a module by its number, outside the module's own list,
// for a host that cannot know the module's forms (a screenshot of a form, a
// link from another module). A snap-in answers it through QueryInterface.
class VINDRA_HOST_EXPORT IDocumentViewer : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_IDocumentViewer; }

    // Shows the document's form without waiting for it; nullptr when there is
    // no document of that number. The form belongs to the module.
    virtual QWidget* ShowDocument(const QString& number) = 0;
    // Closes the form ShowDocument opened, dropping what was not saved; the
    // form is gone when this returns.
    virtual void CloseDocument() = 0;
};

} // namespace host
