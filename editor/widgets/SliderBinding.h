#pragma once
// The memory side shared by the slider-based bound controls (text slider,
// spin button): the bounds and value come in from memory, and only the
// user's changes go back out.

#include "editor/memory/MemProxy.h"

#include <QAbstractSlider>

class SliderBinding {
public:
    SliderBinding(QAbstractSlider& slider, MemProxy& proxy) : m_slider(slider), m_proxy(proxy) {}

    // Copying the bounds may clamp the old value; that clamp is not the
    // user's and is not written back.
    void copyFromMemory()
    {
        m_copying = true;
        m_slider.setRange(m_proxy.getMemAPIMinimumValue(), m_proxy.getMemAPIMaximumValue());
        m_slider.setValue(m_proxy.getMemAPICurrentValue());
        m_copying = false;
    }
    // Writes a changed value while bound; nothing while a copy from memory
    // is under way.
    void write(int value)
    {
        if (m_copying || !m_proxy.isBound() || value == m_proxy.getMemAPICurrentValue())
            return;
        m_proxy.setMemAPICurrentValue(value);
    }

private:
    QAbstractSlider& m_slider;
    MemProxy& m_proxy;
    bool m_copying = false;
};
