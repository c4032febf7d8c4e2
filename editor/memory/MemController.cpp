/*
 * Keeps one ParamAddress for the controller's whole life and forwards reads and writes at it to a
 * RemoteMemAPI, giving default results while no API is set. Every change of address goes through
 * changeAddress, which alters the object under the API's memory lock and then notifies the
 * observers of the new address. assign registers one observer against that same address object,
 * and the destructor removes the registration. Because the object is never replaced, a
 * registration keeps following the controller as it is re-addressed.
 */
#include "editor/memory/MemController.h"

#include "editor/memory/MemChangeObserver.h"
#include "editor/memory/RemoteMemAPI.h"

#include <mutex>

MemController::MemController(RemoteMemAPI* api, AddressTransTable* table)
    : m_address(std::make_unique<ParamAddress>(table))
    , m_api(api)
    , m_table(table)
{
}

MemController::~MemController()
{
    // Only pointers are compared: the observer itself may be gone already.
    if (m_assigned && m_api && m_observer)
        m_api->unregistObserver(m_observer, m_address.get());
}

bool MemController::setParam(long value)
{
    return m_api ? m_api->setParam(*m_address, value) : false;
}

bool MemController::setParam(const QString& text)
{
    return m_api ? m_api->setParam(*m_address, text) : false;
}

NumericParameter MemController::getParam() const
{
    return m_api ? m_api->getParam(*m_address) : NumericParameter();
}

QString MemController::getParamQString() const
{
    return m_api ? m_api->getParamQString(*m_address) : QString();
}

// With no API there is neither a lock to take nor a registration that could see the change.
template <typename Change>
void MemController::changeAddress(Change change)
{
    if (m_api) {
        std::lock_guard lock(m_api->memoryLock());
        change();
    } else {
        change();
    }
    // Runs after the lock scope ends; notify takes the memory lock itself.
    addressChanged();
}

void MemController::addressChanged()
{
    // The registered address object now equals the new address, so an Exact notification reaches
    // this controller's own observer as well as any other watcher of that address.
    if (m_assigned && m_api)
        m_api->notifyObserver(*m_address);
}

void MemController::setParamAddressNumeric(int bank, int templ, int controller, int parameter)
{
    changeAddress([&] { m_address->setParamAddress(bank, templ, controller, parameter); });
}

void MemController::setParamAddress(int bank, int templ, int controller, const char* name)
{
    changeAddress([&] { m_address->setParamAddress(bank, templ, controller, name); });
}

void MemController::setParamAddress(int bank, int templ, int controller, const QString& name)
{
    changeAddress([&] { m_address->setParamAddress(bank, templ, controller, name); });
}

void MemController::setParamAddress(int bank, int templ, const char* path)
{
    changeAddress([&] { m_address->setParamAddress(bank, templ, path, -1); });
}

void MemController::setParamAddress(int bank, int templ, const QString& path)
{
    changeAddress([&] { m_address->setParamAddress(bank, templ, path, -1); });
}

void MemController::setParamAddress(ParamAddress* address)
{
    if (!address)
        return;
    // The registration refers to m_address; replacing the object would leave
    // the API watching freed memory, so the components move instead.
    AddressTransTable* table = address->getAddressTransTable() ? address->getAddressTransTable()
                                                                : m_address->getAddressTransTable();
    // Passing the controller its own address object is allowed: the copy is skipped and the object
    // is neither copied onto itself nor deleted.
    changeAddress([&] {
        if (address != m_address.get())
            *m_address = *address;
        // The table chosen above is set after the copy, so a source without a table leaves the
        // controller with the table it already had.
        m_address->setAddressTransTable(table);
    });
    // The controller takes ownership of the passed object, so the caller must not use it after
    // this call.
    if (address != m_address.get())
        delete address;
}

// Unlike the address setters, this replaces only the table and tells no observer.
void MemController::setTransTableToParamAddress(AddressTransTable* table)
{
    if (m_api) {
        std::lock_guard lock(m_api->memoryLock());
        m_address->setAddressTransTable(table);
    } else {
        m_address->setAddressTransTable(table);
    }
}

void MemController::assign(MemChangeObserver* observer)
{
    if (!m_api || !observer)
        return;
    // When this observer is already registered, nothing is done. A different observer replaces the
    // earlier one, since only one m_observer is tracked.
    if (!(m_assigned && m_observer == observer)) {
        if (m_assigned && m_observer)
            m_api->unregistObserver(m_observer, m_address.get());
        m_api->registObserver(m_address.get(), observer);
        m_observer = observer;
    }
    m_assigned = true;
}
