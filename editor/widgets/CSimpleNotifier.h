#pragma once
// An invisible watcher of one value: it emits update() whenever the value
// changes in memory. Views use it for values no control shows.

#include "editor/memory/MemProxy.h"

#include <QObject>

class CSimpleNotifier : public QObject, public MemProxy {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ getNamedAddress WRITE setNamedAddress)

public:
    // Unbound until given an address.
    explicit CSimpleNotifier(QObject* parent = nullptr);
    // By name, as "knobA1/ccNumber" or "templateName".
    explicit CSimpleNotifier(const QString& namedAddress, QObject* parent = nullptr);
    // By numbers: the controller (class) and the parameter (index).
    CSimpleNotifier(int controller, int parameter, QObject* parent = nullptr);
    ~CSimpleNotifier() override;

    void updateMemAPI() override;

signals:
    void update();
};
