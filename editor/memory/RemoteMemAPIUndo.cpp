// The user's steps: what is recorded while a gesture is open, and writing a
// step back through the same path as an edit.
#include "editor/memory/RemoteMemAPI.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace {
using Locker = std::lock_guard<std::recursive_mutex>;
} // namespace

bool RemoteMemAPI::isRecordingUserEdit(int bank) const
{
    // Only the current bank is the user's to take back; the other banks are
    // copies, the keyboard's data or the library's working space.
    return bank == RemoteMemory::CurrentBank && m_gestureDepth > 0 && !m_replaying
        && m_gestureThread == std::this_thread::get_id();
}

void RemoteMemAPI::keepTemplateBefore(std::vector<TemplateBefore>& kept, int bank, int templ)
{
    if (!isRecordingUserEdit(bank) || !RemoteMemory::isValidTemplateIndex(templ))
        return;
    for (const TemplateBefore& k : kept) {
        if (k.templ == templ)
            return;
    }
    kept.push_back({templ, m_memory.getTemplateData(bank, templ)});
}

void RemoteMemAPI::recordTemplatesChanged(const std::vector<TemplateBefore>& kept)
{
    const BankData* bank = m_memory.getBank(RemoteMemory::CurrentBank);
    for (const TemplateBefore& k : kept) {
        const ControlTemplateData& before = k.data;
        const ControlTemplateData* after = bank->getTemplate(k.templ);
        if (before == *after)
            continue;
        const int b = RemoteMemory::CurrentBank;
        auto text = [&](const ParamAddress& a) {
            const QString old = before.getParamQString(a);
            const QString now = after->getParamQString(a);
            if (old != now)
                m_undo.record(a, old, now);
        };
        auto number = [&](const ParamAddress& a) {
            const int old = before.getParam(a).getCurrentValue();
            const int now = after->getParam(a).getCurrentValue();
            if (old != now)
                m_undo.record(a, old, now);
        };
        text(ParamAddress(b, k.templ, ParamAddress::ControllerTemplateName, -1));
        number(ParamAddress(b, k.templ, ParamAddress::ControllerControlType, -1));
        text(ParamAddress(b, k.templ, ParamAddress::ControllerVSTiName, -1));
        for (int knob = 0; knob < ParamAddress::ControllerCount; ++knob) {
            text(ParamAddress(b, k.templ, knob, ParamAddress::ParamDisplayName));
            number(ParamAddress(b, k.templ, knob, ParamAddress::ParamCCNumber));
            number(ParamAddress(b, k.templ, knob, ParamAddress::ParamDisplayFormat));
            text(ParamAddress(b, k.templ, knob, ParamAddress::ParamRemoteTagID));
        }
    }
}

bool RemoteMemAPI::beginUserGesture()
{
    Locker lock(m_memoryLock);
    const std::thread::id self = std::this_thread::get_id();
    if (m_gestureDepth > 0 && m_gestureThread != self)
        return false;
    m_gestureThread = self;
    ++m_gestureDepth;
    return true;
}

void RemoteMemAPI::endUserGesture()
{
    bool changed = false;
    {
        Locker lock(m_memoryLock);
        if (m_gestureDepth == 0 || m_gestureThread != std::this_thread::get_id())
            return;
        if (--m_gestureDepth > 0)
            return;
        m_gestureThread = std::thread::id();
        changed = m_undo.commit();
    }
    if (changed)
        emit undoHistoryChanged();
}

void RemoteMemAPI::beginUndoMerge()
{
    Locker lock(m_memoryLock);
    m_undo.beginMerge();
}

void RemoteMemAPI::endUndoMerge()
{
    Locker lock(m_memoryLock);
    m_undo.endMerge();
}

bool RemoteMemAPI::replayStep(bool undoing, int* skipped)
{
    int kept = 0;
    {
        Locker lock(m_memoryLock);
        // A step taken back in the middle of a gesture would be mixed into
        // the gesture's own.
        if (m_gestureDepth > 0)
            return false;
        const UndoStep* step = undoing ? m_undo.takeUndo() : m_undo.takeRedo();
        if (!step)
            return false;
        // The step stays in place while it is written: nothing is recorded
        // while replaying, so the history does not change under it.

        // A value that is not what the step (or its undo) left there was
        // changed since by the keyboard, which the musician saw happen: that
        // change stays, the step's other values are written.
        std::vector<const UndoStep::Text*> texts;
        std::vector<const UndoStep::Number*> numbers;
        for (const UndoStep::Text& t : step->texts) {
            if (m_memory.getParamQString(t.cell.address()) == (undoing ? t.after : t.before))
                texts.push_back(&t);
            else
                ++kept;
        }
        for (const UndoStep::Number& n : step->numbers) {
            if (m_memory.getParam(n.cell.address()).getCurrentValue() == (undoing ? n.after : n.before))
                numbers.push_back(&n);
            else
                ++kept;
        }

        // A parameter change acts on the template the keyboard shows,
        // whatever template it was meant for: values of that template go out
        // as changes, like an edit; every other template touched goes as a
        // whole dump into its edit buffer once its values are written, as a
        // swap of templates does.
        m_replayKeyboardTemplate = keyboardTemplateNumber();
        std::vector<int> dumped;
        const auto touch = [&](const UndoCell& cell) {
            if (cell.templ != m_replayKeyboardTemplate
                && std::find(dumped.begin(), dumped.end(), int(cell.templ)) == dumped.end())
                dumped.push_back(cell.templ);
        };
        for (const UndoStep::Text* t : texts)
            touch(t->cell);
        for (const UndoStep::Number* n : numbers)
            touch(n->cell);
        std::sort(dumped.begin(), dumped.end());

        // Undo is the exact mirror of redo: the last value written goes back
        // first.
        m_replaying = true;
        if (undoing) {
            for (auto n = numbers.rbegin(); n != numbers.rend(); ++n)
                setParam((*n)->cell.address(), long((*n)->before));
            for (auto t = texts.rbegin(); t != texts.rend(); ++t)
                setParam((*t)->cell.address(), (*t)->before);
        } else {
            for (const UndoStep::Text* t : texts)
                setParam(t->cell.address(), t->after);
            for (const UndoStep::Number* n : numbers)
                setParam(n->cell.address(), long(n->after));
        }
        m_replaying = false;
        if (m_encoder && m_memory.isONLINE() && m_memory.isAllowedToSendSysEx()) {
            for (int templ : dumped)
                m_encoder->sendBulk(RemoteMemory::CurrentBank, templ);
        }
    }
    if (skipped)
        *skipped = kept;
    emit undoHistoryChanged();
    return true;
}

bool RemoteMemAPI::isHeldBackFromKeyboard(const ParamAddress& address) const
{
    return m_replaying && address.isBankParamAdr() && address.templ() != m_replayKeyboardTemplate;
}

bool RemoteMemAPI::undo(int* skipped)
{
    return replayStep(true, skipped);
}

bool RemoteMemAPI::redo(int* skipped)
{
    return replayStep(false, skipped);
}

UndoStep::Place RemoteMemAPI::undoPlace(int shownTemplate, int shownKnob)
{
    Locker lock(m_memoryLock);
    const UndoStep* step = m_undo.peekUndo();
    return step ? step->placeFor(shownTemplate, shownKnob) : UndoStep::Place{};
}

UndoStep::Place RemoteMemAPI::redoPlace(int shownTemplate, int shownKnob)
{
    Locker lock(m_memoryLock);
    const UndoStep* step = m_undo.peekRedo();
    return step ? step->placeFor(shownTemplate, shownKnob) : UndoStep::Place{};
}

// Asked by menus, which may look while a gesture is open (a write inside it
// changed a flag they follow) and are not told again when the gesture ends
// without a step: the answer must not depend on the gesture.
bool RemoteMemAPI::canUndo()
{
    Locker lock(m_memoryLock);
    return m_undo.canUndo();
}

bool RemoteMemAPI::canRedo()
{
    Locker lock(m_memoryLock);
    return m_undo.canRedo();
}

void RemoteMemAPI::clearUndoHistory()
{
    {
        Locker lock(m_memoryLock);
        m_undo.clear();
    }
    emit undoHistoryChanged();
}

void RemoteMemAPI::setUndoLimit(int steps)
{
    {
        Locker lock(m_memoryLock);
        m_undo.setLimit(steps);
    }
    emit undoHistoryChanged();
}
