#pragma once

#include "host/HostExport.h"
#include "host/Interfaces.h"

#include <QPixmap>
#include <QString>

class QWidget;

namespace db {
class DataSet;
}

namespace host {

class IConsole;
class TActionList;

inline const QUuid IID_ISnapin{"{6F3D5B6F-E9FB-426E-9BDA-D329E08A9904}"};
inline const QUuid IID_ISnapinFactory{"{C899C424-9661-4A7B-B9AC-0ACAA8E47FE9}"};
inline const QUuid IID_IViewer{"{308DC058-773F-4EB7-A04E-6772C8A35D60}"};
inline const QUuid IID_INavigable{"{AAFF7BDF-545F-48E3-9486-9655678906C3}"};

// What a module contributes to the host: a snap-in with a name, an image, a
// type code and the dataset it lists. The snap-in answers IViewer and
// INavigable through QueryInterface with its viewer and navigator objects.
class VINDRA_HOST_EXPORT ISnapin : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_ISnapin; }

    virtual db::DataSet* GetDataSet() = 0;
    virtual QString GetDescription() = 0;
    virtual QPixmap GetImage() = 0;
    virtual QString GetName() = 0;
    virtual int GetSnapinType() = 0;
};

class VINDRA_HOST_EXPORT ISnapinFactory : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_ISnapinFactory; }

    virtual ComPtr<ISnapin> CreateSnapin(IConsole* console) = 0;
};

// Frames: the viewer and the navigator own the widgets GetFrame returns. The
// host only reparents a frame into its window for display; it never deletes
// one. It keeps a QPointer to it, and gives it back with setParent(nullptr)
// before the widget that shows it is destroyed; releasing the viewer or the
// navigator deletes the frame, and the host's QPointer turns null.

class VINDRA_HOST_EXPORT IViewer : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_IViewer; }

    virtual void Load(ISnapin* snapin) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The frame's actions, for the host's menus and tool bar; owned by the frame.
    virtual TActionList* GetActionList() = 0;
    virtual QWidget* GetFrame() = 0;
};

class VINDRA_HOST_EXPORT INavigable : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_INavigable; }

    virtual void ShowNavigator() = 0;
    virtual void HideNavigator() = 0;
    virtual QWidget* GetFrame() = 0;
};

} // namespace host
