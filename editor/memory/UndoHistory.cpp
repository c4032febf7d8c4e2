/*
 * Builds and keeps undo steps. Each record call adds one change to a pending step, indexed by the
 * cell's four-byte key so a value appears only once. commit strips values that ended where they
 * began. While a merge is open it joins the result onto the newest step; otherwise it drops the
 * redo side and appends the step. takeUndo and takeRedo move m_cursor across the deque. The two
 * pending maps hold indices into m_pending's vectors, so they are cleared together with it.
 */
#include "editor/memory/UndoHistory.h"

#include <algorithm>

namespace {
// The top bound is the int8_t maximum UndoCell stores; a low of -1 lets parameter -1, a template's
// own value, through.
bool fitsByte(int value, int low)
{
    return value >= low && value <= 127;
}

// Counts characters times QChar's size, not the string's allocated or shared storage.
std::size_t textBytes(const QString& text)
{
    return std::size_t(text.size()) * sizeof(QChar);
}

// Maps each key in into to its index. A key already present takes from's after and keeps into's
// before; a new key is appended and indexed, so a repeat later in from also merges. Example: into
// A 3→5 plus from A 5→7 gives A 3→7.
template <typename Change>
void joinChanges(std::vector<Change>& into, const std::vector<Change>& from)
{
    std::unordered_map<std::uint32_t, std::size_t> where;
    where.reserve(into.size());
    for (std::size_t i = 0; i < into.size(); ++i)
        where.emplace(into[i].cell.key(), i);
    for (const Change& change : from) {
        const auto found = where.find(change.cell.key());
        if (found != where.end()) {
            into[found->second].after = change.after;
        } else {
            where.emplace(change.cell.key(), into.size());
            into.push_back(change);
        }
    }
}

template <typename Change>
void dropUnchangedOf(std::vector<Change>& changes)
{
    // remove_if keeps the surviving changes in their order, which replayStep relies on when it
    // writes them forwards or backwards.
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                      [](const Change& change) { return change.before == change.after; }),
        changes.end());
}
} // namespace

// ---- UndoCell ---------------------------------------------------------------

bool UndoCell::fits(const ParamAddress& address)
{
    return fitsByte(address.bank(), 0) && address.isBankParamAdr() && fitsByte(address.controller(), 0)
        && fitsByte(address.parameter(), -1);
}

UndoCell UndoCell::from(const ParamAddress& address)
{
    return UndoCell{std::int8_t(address.bank()), std::int8_t(address.templ()), std::int8_t(address.controller()),
        std::int8_t(address.parameter())};
}

// ---- UndoStep ---------------------------------------------------------------

std::size_t UndoStep::bytes() const
{
    // Uses capacity rather than size, since reserved but unused slots still occupy memory.
    std::size_t total = sizeof(UndoStep) + numbers.capacity() * sizeof(Number) + texts.capacity() * sizeof(Text);
    for (const Text& text : texts)
        total += textBytes(text.before) + textBytes(text.after);
    return total;
}

UndoStep::Place UndoStep::placeFor(int shownTemplate, int shownKnob) const
{
    std::vector<UndoCell> cells;
    cells.reserve(changeCount());
    for (const Text& t : texts)
        cells.push_back(t.cell);
    for (const Number& n : numbers)
        cells.push_back(n.cell);
    if (cells.empty())
        return {};
    Place place;
    for (const UndoCell& c : cells) {
        // The shown template wins as soon as a cell has it; until then the lowest seen is kept.
        // Example: shown 4, cells 7, 2, 4 gives 7, then 2, then 4, and 4 stays.
        if (c.templ == shownTemplate || place.templ < 0 || (place.templ != shownTemplate && c.templ < place.templ))
            place.templ = c.templ;
    }
    // Knob values are those with a parameter; the template's own (name,
    // control type, instrument) have none.
    for (const UndoCell& c : cells) {
        // Cells of other templates and template-level values (parameter -1) cannot name a knob.
        if (c.templ != place.templ || c.parameter < 0)
            continue;
        if (c.controller == shownKnob || place.knob < 0 || (place.knob != shownKnob && c.controller < place.knob))
            place.knob = c.controller;
    }
    return place;
}

// ---- UndoHistory ------------------------------------------------------------

UndoHistory::UndoHistory(int limit)
    : m_limit(std::max(1, limit))
{
}

void UndoHistory::setLimit(int limit)
{
    m_limit = std::max(1, limit);
    // A loop, since a lowered limit may remove many steps at once.
    while (m_steps.size() > std::size_t(m_limit)) {
        // The oldest step to undo goes first; with none left, the step
        // farthest to redo, so that what remains still follows on.
        if (m_cursor > 0) {
            m_steps.pop_front();
            --m_cursor;
        } else {
            m_steps.pop_back();
        }
        // Any trim ends joining, so the next commit opens a new step.
        m_mergeTarget = false;
    }
}

void UndoHistory::record(const ParamAddress& address, int before, int after)
{
    if (!UndoCell::fits(address))
        return;
    const UndoCell cell = UndoCell::from(address);
    // A second change to the same value only moves after; the first before stays.
    const auto found = m_pendingNumbers.find(cell.key());
    if (found != m_pendingNumbers.end()) {
        m_pending.numbers[found->second].after = after;
        return;
    }
    m_pendingNumbers.emplace(cell.key(), m_pending.numbers.size());
    m_pending.numbers.push_back({cell, before, after});
}

void UndoHistory::record(const ParamAddress& address, const QString& before, const QString& after)
{
    if (!UndoCell::fits(address))
        return;
    const UndoCell cell = UndoCell::from(address);
    const auto found = m_pendingTexts.find(cell.key());
    if (found != m_pendingTexts.end()) {
        m_pending.texts[found->second].after = after;
        return;
    }
    m_pendingTexts.emplace(cell.key(), m_pending.texts.size());
    m_pending.texts.push_back({cell, before, after});
}

void UndoHistory::discardPending()
{
    m_pending = UndoStep();
    m_pendingNumbers.clear();
    m_pendingTexts.clear();
}

void UndoHistory::join(UndoStep& into, const UndoStep& from)
{
    joinChanges(into.numbers, from.numbers);
    joinChanges(into.texts, from.texts);
}

void UndoHistory::dropUnchanged(UndoStep& step)
{
    dropUnchangedOf(step.numbers);
    dropUnchangedOf(step.texts);
}

bool UndoHistory::commit()
{
    // The move is followed by discardPending so the moved-from step and both index maps start
    // empty again.
    UndoStep step = std::move(m_pending);
    discardPending();
    if (step.empty())
        return false;

    // Joins only when nothing has been undone and the newest step came from this merge.
    if (m_merging && m_mergeTarget && m_cursor == m_steps.size() && !m_steps.empty()) {
        UndoStep& target = m_steps.back();
        join(target, step);
        dropUnchanged(target);
        // Example: a drag 10→20 followed by 20→10 joins to 10→10, which is dropped, leaving an
        // empty target.
        if (target.empty()) {
            // The drag came back to where it started: nothing to take back.
            m_steps.pop_back();
            m_cursor = m_steps.size();
            m_mergeTarget = false;
        }
        return true;
    }

    dropUnchanged(step);
    if (step.empty())
        return false;
    // Everything from the cursor on is the redo side, lost to the new step.
    m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_cursor), m_steps.end());
    m_steps.push_back(std::move(step));
    // A single push can exceed the limit by at most one step.
    if (m_steps.size() > std::size_t(m_limit))
        m_steps.pop_front();
    m_cursor = m_steps.size();
    m_mergeTarget = m_merging;
    return true;
}

void UndoHistory::beginMerge()
{
    m_merging = true;
    m_mergeTarget = false;
}

void UndoHistory::endMerge()
{
    m_merging = false;
    m_mergeTarget = false;
}

const UndoStep* UndoHistory::takeUndo()
{
    m_mergeTarget = false;
    if (!canUndo())
        return nullptr;
    // The returned step now sits at m_cursor, the first step on the redo side.
    --m_cursor;
    return &m_steps[m_cursor];
}

const UndoStep* UndoHistory::takeRedo()
{
    m_mergeTarget = false;
    if (!canRedo())
        return nullptr;
    ++m_cursor;
    return &m_steps[m_cursor - 1];
}

void UndoHistory::clear()
{
    m_steps.clear();
    m_cursor = 0;
    m_mergeTarget = false;
    discardPending();
}

std::size_t UndoHistory::bytes() const
{
    // Covers only the kept steps, not the pending one.
    std::size_t total = sizeof(UndoHistory);
    for (const UndoStep& step : m_steps)
        total += step.bytes();
    return total;
}
