#pragma once
// The user's changes to template values, one step per gesture, so that they
// can be taken back and done again.
//
// A step holds, for every value the gesture changed, the value before and
// the value after; a value changed several times in one gesture appears once
// (first before, last after). Values are kept by their four-part address in
// a compact form: a whole-bank step stays small enough that a full history
// of them is affordable.
//
// The history knows nothing of locking or of where values come from: the
// memory API decides what is recorded and guards it with its memory lock.

#include "editor/memory/ParamAddress.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

// A value's address in four bytes. Every component of a template value fits
// a signed byte (banks below 128, templates below 50, knobs and fields below
// 16).
struct UndoCell {
    std::int8_t bank = -1;
    std::int8_t templ = -1;
    std::int8_t controller = -1;
    std::int8_t parameter = -1;

    static bool fits(const ParamAddress& address);
    static UndoCell from(const ParamAddress& address);
    ParamAddress address() const { return ParamAddress(bank, templ, controller, parameter); }
    std::uint32_t key() const
    {
        return std::uint32_t(std::uint8_t(bank)) << 24 | std::uint32_t(std::uint8_t(templ)) << 16
            | std::uint32_t(std::uint8_t(controller)) << 8 | std::uint32_t(std::uint8_t(parameter));
    }
    bool operator==(const UndoCell&) const = default;
};

struct UndoStep {
    struct Number {
        UndoCell cell;
        int before = 0;
        int after = 0;
    };
    struct Text {
        UndoCell cell;
        QString before;
        QString after;
    };
    std::vector<Number> numbers;
    std::vector<Text> texts;

    bool empty() const { return numbers.empty() && texts.empty(); }
    std::size_t changeCount() const { return numbers.size() + texts.size(); }
    // The bytes the step holds, its texts' characters included (texts
    // shared with the memory are counted as if they were not).
    std::size_t bytes() const;

    // Where the step is seen: the template and knob to show so that its
    // change is in view. The shown template (knob) stays when the step
    // changes it; otherwise the lowest numbered one it changes. knob is -1 when
    // the step changes none of that template's knobs (only its name, type or
    // instrument), templ -1 for an empty step.
    struct Place {
        int templ = -1;
        int knob = -1;
        bool operator==(const Place&) const = default;
    };
    Place placeFor(int shownTemplate, int shownKnob) const;
};

class UndoHistory {
public:
    static constexpr int DefaultLimit = 100;

    explicit UndoHistory(int limit = DefaultLimit);

    // At least one step; the oldest steps go when there are more.
    void setLimit(int limit);
    int limit() const { return m_limit; }

    // ---- Building a step --------------------------------------------------
    // A change of one value; ignored for an address that names no template
    // value.
    void record(const ParamAddress& address, int before, int after);
    void record(const ParamAddress& address, const QString& before, const QString& after);
    bool hasPending() const { return !m_pending.empty(); }
    // Ends the step under construction. Values that ended where they began
    // are dropped; a step that changed nothing is no step. A new step drops
    // the steps that were undone. True when the history changed.
    bool commit();
    void discardPending();

    // ---- Joining steps ----------------------------------------------------
    // While a merge is open, the steps committed after the first one are
    // joined to it (a drag that writes at every move is one step). Undo,
    // redo and clear end the joining: the next step starts a new one.
    void beginMerge();
    void endMerge();
    bool isMerging() const { return m_merging; }

    // ---- Taking back -------------------------------------------------------
    bool canUndo() const { return m_cursor > 0; }
    bool canRedo() const { return m_cursor < m_steps.size(); }
    int undoCount() const { return int(m_cursor); }
    int redoCount() const { return int(m_steps.size() - m_cursor); }
    // The step to take back (write each `before`), now on the redo side; null
    // when there is none. Valid until the history next changes.
    const UndoStep* takeUndo();
    // The step to do again (write each `after`); null when there is none.
    const UndoStep* takeRedo();
    // The step that would be undone next; null when none.
    const UndoStep* peekUndo() const { return canUndo() ? &m_steps[m_cursor - 1] : nullptr; }
    // The step that would be done again next; null when none.
    const UndoStep* peekRedo() const { return canRedo() ? &m_steps[m_cursor] : nullptr; }
    void clear();

    std::size_t bytes() const;

private:
    // Adds `from`'s changes to `into`, keeping `into`'s befores.
    static void join(UndoStep& into, const UndoStep& from);
    static void dropUnchanged(UndoStep& step);

    int m_limit;
    std::deque<UndoStep> m_steps;
    // Steps before the cursor can be undone, from it on redone.
    std::size_t m_cursor = 0;
    UndoStep m_pending;
    std::unordered_map<std::uint32_t, std::size_t> m_pendingNumbers;
    std::unordered_map<std::uint32_t, std::size_t> m_pendingTexts;
    bool m_merging = false;
    // The newest step was made by the open merge and may still grow.
    bool m_mergeTarget = false;
};
