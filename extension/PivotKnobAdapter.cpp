/*
 * Wraps a CPivotKnobManager behind the PivotKnobPort interface, so the remote device sees only
 * that interface. Every call goes straight to the manager, which does its own locking. The one
 * translation is in GetDataFromQueue, which unpacks a queue entry into two integers.
 */
#include "extension/PivotKnobManager.h"
#include "extension/PivotKnobPort.h"

namespace zeno::ext {

namespace {

class PivotKnobAdapter final : public PivotKnobPort {
public:
    explicit PivotKnobAdapter(cantor::IHostClasses* host) : m_manager(host, true) {}

    void RegisterInfo(cantor::IHWRemoteBank* bank, const PivotKnobControls& controls) override
    {
        m_manager.RegisterInfo(bank, controls);
    }
    void ChangeJogStopSetting(bool stop) override { m_manager.ChangeJogStopSetting(stop); }
    bool ActiveLayerChanged(const std::string& layer) override { return m_manager.ActiveLayerChanged(layer); }
    std::string GetLayerName(int index) override { return m_manager.GetLayerName(index); }
    bool GetButtonState(int& jog, int& lock) override { return m_manager.GetButtonState(jog, lock); }
    bool ValueChanged(int control, int& value, bool convert) override
    {
        return m_manager.ValueChanged(control, value, convert);
    }
    void OnIdleCalled() override { m_manager.OnIdleCalled(); }
    // Copies the oldest entry's control and value out, and leaves both arguments untouched when
    // the queue is empty.
    bool GetDataFromQueue(int& control, int& value) override
    {
        CPivotKnobManager::SValueChangeData entry;
        if (!m_manager.GetDataFromQueue(entry))
            return false;
        control = entry.control;
        value = entry.value;
        return true;
    }

private:
    CPivotKnobManager m_manager;
};

} // namespace

std::unique_ptr<PivotKnobPort> MakePivotKnob(cantor::IHostClasses* host)
{
    // The true argument starts the manager in Pivot Knob mode.
    return std::make_unique<PivotKnobAdapter>(host);
}

} // namespace zeno::ext
