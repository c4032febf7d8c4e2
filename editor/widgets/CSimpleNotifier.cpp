/*
 * Each constructor binds the notifier to no address, to a name, or to a controller and parameter.
 * A memory change arrives as updateMemAPI, which only emits update().
 */
#include "editor/widgets/CSimpleNotifier.h"

CSimpleNotifier::CSimpleNotifier(QObject* parent) : QObject(parent)
{
}

CSimpleNotifier::CSimpleNotifier(const QString& namedAddress, QObject* parent) : QObject(parent)
{
    setNamedAddress(namedAddress);
}

CSimpleNotifier::CSimpleNotifier(int controller, int parameter, QObject* parent) : QObject(parent)
{
    setNumericAddress(controller, parameter);
}

CSimpleNotifier::~CSimpleNotifier()
{
    unregisterFromMemAPI();
}

void CSimpleNotifier::updateMemAPI()
{
    emit update();
}
