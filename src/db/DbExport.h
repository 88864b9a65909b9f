#pragma once

#include <QtCore/qglobal.h>

// The library builds with hidden symbols; what the host and its plug-ins call
// is marked with this, so that both reach the one copy in the shared library.
#if defined(VINDRA_DB_LIBRARY)
#define VINDRA_DB_EXPORT Q_DECL_EXPORT
#else
#define VINDRA_DB_EXPORT Q_DECL_IMPORT
#endif
