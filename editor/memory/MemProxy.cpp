#include "editor/memory/MemProxy.h"

#include "editor/memory/ControllerData.h"
#include "editor/memory/MemController.h"
#include "editor/memory/MemControllerFactory.h"
#include "editor/memory/MemProxyEventObject.h"
#include "editor/memory/RemoteMemAPI.h"

#include <QCoreApplication>
#include <QThread>

namespace {
bool onUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

MemProxy::MemProxy()
    : m_eventObject(std::make_unique<MemProxyEventObject>(this))
{
}

MemProxy::~MemProxy()
{
    // Leave the API before anything else of the proxy goes. The control
    // deriving from it must already have left (MemChangeObserver): by now its
    // own part is gone, and a notification racing with its destruction would
    // be a call into a half destroyed object.
    unregisterFromMemAPI();
    m_bound = false;
    deleteController();
}

void MemProxy::initializeMemAPI(MemControllerFactory* factory)
{
    m_factory = factory;
}

void MemProxy::assign()
{
    if (MemController* controller = getController())
        controller->assign(this);
}

void MemProxy::unbind()
{
    // Deleting the controller removes its registration.
    deleteController();
    m_controllerCreated = false;
    m_bound = false;
}

void MemProxy::applyAddress()
{
    if (!getController())
        return;
    if (!m_namedAddress.isEmpty()) {
        if (m_namedAddress.contains(QLatin1Char('/')))
            setParamAddress(m_bank, m_template, m_namedAddress);
        else
            setParamAddress(m_bank, m_template, m_knob, m_namedAddress);
    } else {
        setParamAddressNumeric(m_bank, m_template, m_numericController, m_numericParameter);
    }
}

void MemProxy::assignMemAPI()
{
    if (!m_hasAddress) {
        unbind();
        return;
    }
    if (!m_controllerCreated || !getController()) {
        if (!m_factory)
            return;
        m_factory->CreateController(this);
        if (!getController())
            return;
        setMemAPI(m_factory->getMemAPI());
        applyAddress();
        m_controllerCreated = true;
    }
    assign();
    m_bound = getController()->isAssigned();
}

void MemProxy::setNamedAddress(const QString& name)
{
    m_hasAddress = !name.isEmpty();
    m_namedAddress = name;
    if (!getController())
        return;
    if (name.isEmpty()) {
        // A control that lost its address watches nothing until it is given
        // a new one and bound again.
        unbind();
        return;
    }
    applyAddress();
    assign();
    m_bound = getController()->isAssigned();
}

void MemProxy::setNumericAddress(int controller, int parameter)
{
    m_hasAddress = true;
    m_namedAddress.clear();
    m_numericController = static_cast<signed char>(controller);
    m_numericParameter = static_cast<signed char>(parameter);
    if (!getController())
        return;
    applyAddress();
    assign();
    m_bound = getController()->isAssigned();
}

void MemProxy::assignClassMemAPI(int value, int kind)
{
    int* context = nullptr;
    switch (kind) {
    case ContextBank:
        context = &m_bank;
        break;
    case ContextTemplate:
        context = &m_template;
        break;
    case ContextKnob:
        context = &m_knob;
        break;
    default:
        return;
    }
    const int previous = *context;
    *context = value;
    if (!m_bound)
        return;
    // The address is derived again from the name, so that a name which fixes
    // a component ("isOnline", "templateName", "knobB2/ccNumber") keeps it
    // when the view moves.
    const ParamAddress before = getParamAddress();
    applyAddress();
    const bool moved = getParamAddress() != before;
    if (moved && holdsUnfinishedEdit()) {
        // The control finishes at the address the edit was made for.
        *context = previous;
        applyAddress();
        addressAboutToMove();
        *context = value;
        applyAddress();
    }
    paramUpdate();
    if (moved)
        addressMoved();
}

void MemProxy::paramUpdate()
{
    if (!m_bound)
        return;
    if (onUserInterfaceThread())
        updateMemAPI();
    else
        m_eventObject->requestRefresh();
}

int MemProxy::getMemAPICurrentValue() const
{
    return m_bound ? getParam() : 0;
}

int MemProxy::getMemAPIMinimumValue() const
{
    return m_bound ? getParamMinValue() : 0;
}

int MemProxy::getMemAPIMaximumValue() const
{
    return m_bound ? getParamMaxValue() : 0;
}

// A bound control writes what the user did with it: each write is a gesture
// of its own unless the control or its view has one open.
void MemProxy::setMemAPICurrentValue(int value)
{
    if (!m_bound)
        return;
    UserGesture gesture(getMemAPI());
    setParam(long(value));
}

void MemProxy::setMemAPIString(const QString& text)
{
    if (!m_bound)
        return;
    UserGesture gesture(getMemAPI());
    setParam(text);
}

void MemProxy::beginUserHold()
{
    RemoteMemAPI* api = getMemAPI();
    if (m_holding || !api)
        return;
    api->beginUndoMerge();
    m_holding = true;
}

void MemProxy::endUserHold()
{
    if (!m_holding)
        return;
    m_holding = false;
    if (RemoteMemAPI* api = getMemAPI())
        api->endUndoMerge();
}

QString MemProxy::getMemAPIString() const
{
    return m_bound ? getParamQString() : QString::fromLatin1(ControllerData::NoAssignID);
}
