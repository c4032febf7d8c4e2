/*
 * Holds every skin entry as one compile-time array, plus the fixed decor lists that background
 * entries point to through their decor spans. entries() hands out the whole array in declaration
 * order, and find() looks up a single row by name. The helpers T and G build a label from a text
 * or a glyph, and None leaves a category unlabelled. All of this data is constexpr and lives at
 * namespace scope, so the pointers and spans handed out stay valid for the whole run.
 */
#include "editor/widgets/skin/SkinTable.h"

#include <cstring>

namespace skin {

namespace {

using namespace colors;

// A text label: its glyph is None, so the painter falls back to the text.
constexpr Label T(const char* text) { return Label{Glyph::None, text}; }
// A glyph label with a null text pointer; the glyph is drawn instead of any text.
constexpr Label G(Glyph glyph) { return Label{glyph, nullptr}; }
// The default Label, with Glyph::None and null text, fills the label slot of entries that show no
// label at all.
constexpr Label None{};

// Large window background, in coordinates inside its 470x465 cell: two wells and one 8x8 screw
// near each corner. The bottom screws at y 454 end at 462, just inside the cell's height.
constexpr Decor windowLarge[] = {
    {Decor::Well, {12, 29, 446, 406}}, {Decor::Well, {77, 4, 101, 19}},
    {Decor::Screw, {3, 3, 8, 8}}, {Decor::Screw, {459, 3, 8, 8}},
    {Decor::Screw, {3, 454, 8, 8}}, {Decor::Screw, {459, 454, 8, 8}},
};
// Same layout as the large window, with the big well and the bottom screws moved up to fit the
// 324-pixel cell. For example, the bottom screws at y 313 plus 8 end at 321.
constexpr Decor windowSmall[] = {
    {Decor::Well, {12, 29, 446, 265}}, {Decor::Well, {77, 4, 101, 19}},
    {Decor::Screw, {3, 3, 8, 8}}, {Decor::Screw, {459, 3, 8, 8}},
    {Decor::Screw, {3, 313, 8, 8}}, {Decor::Screw, {459, 313, 8, 8}},
};
// The template editor: wells behind its fields, the display's bezel and the
// captions of the knob-setting area (which starts at y 266).
constexpr Decor templateView[] = {
    {Decor::Plate, {0, 0, 442, 20}},
    {Decor::Well, {61, 1, 238, 15}},
    {Decor::Well, {7, 25, 110, 18}}, {Decor::Well, {116, 25, 139, 18}},
    {Decor::Caption, {302, 28, 36, 12}, "VSTi"}, {Decor::Well, {338, 25, 77, 18}},
    {Decor::Plate, {0, 50, 442, 213}},
    {Decor::Well, {79, 52, 345, 165}},
    {Decor::Caption, {11, 204, 64, 11}, "R      CC"},
    {Decor::Plate, {0, 264, 442, 138}},
    {Decor::Caption, {54, 292, 146, 11}, "PARAMETER"},
    {Decor::Well, {52, 304, 150, 19}},
    {Decor::Caption, {278, 292, 60, 11}, "CC NO."},
    {Decor::Well, {276, 304, 48, 19}},
    {Decor::Caption, {277, 326, 123, 11}, "DISPLAY NAME"},
    {Decor::Well, {275, 338, 127, 19}},
    {Decor::Caption, {277, 380, 46, 11}, "FORMAT"},
    {Decor::Caption, {346, 380, 30, 11}, "0-127"},
    {Decor::Caption, {380, 380, 32, 11}, "-64-63"},
};
// Library view in its 442x402 cell: two captioned wells side by side, at x 6 and x 224, each 212
// wide. A full-width preview well sits below them.
constexpr Decor libraryView[] = {
    {Decor::Plate, {0, 0, 442, 20}},
    {Decor::Caption, {8, 4, 80, 12}, "LIBRARY"},
    {Decor::Caption, {8, 24, 120, 11}, "TEMPLATES"},
    {Decor::Well, {6, 36, 212, 201}},
    {Decor::Caption, {226, 24, 120, 11}, "IMPORT"},
    {Decor::Well, {224, 36, 212, 201}},
    {Decor::Well, {226, 240, 125, 18}},
    {Decor::Caption, {8, 262, 120, 11}, "PREVIEW"},
    {Decor::Well, {6, 274, 430, 122}},
};
// Shared by the setup, about, confirm, sync and message panels: one plate with a 7x7 screw inset 6
// pixels from each corner. The right screws at 413 + 7 = 420 stay 6 inside the plate's right edge
// at 16 + 410 = 426.
constexpr Decor panelPlate[] = {
    {Decor::Plate, {16, 110, 410, 180}},
    {Decor::Screw, {22, 116, 7, 7}}, {Decor::Screw, {413, 116, 7, 7}},
    {Decor::Screw, {22, 277, 7, 7}}, {Decor::Screw, {413, 277, 7, 7}},
};
// The start panel uses this single well instead of the screwed plate.
constexpr Decor startPlate[] = {
    {Decor::Well, {86, 208, 272, 40}},
};

// Sizes follow the places the views and panels give their widgets.
constexpr Entry table[] = {
    // The main window and its title keys.
    {"window.background.large", {470, 465}, 1, 1, {T("ZenoA/ZenoB Remote Editor")}, panel, text, green, Kind::WindowBackground, windowLarge},
    {"window.background.small", {470, 324}, 1, 1, {T("ZenoA/ZenoB Remote Editor")}, panel, text, green, Kind::WindowBackground, windowSmall},
    {"button.close", {13, 11}, 3, 1, {G(Glyph::Close)}, keyFace, text, green, Kind::Key},
    {"button.minimize", {13, 11}, 3, 1, {G(Glyph::Minimize)}, keyFace, text, green, Kind::Key},
    {"button.staysOnTop", {13, 11}, 3, 1, {G(Glyph::Pin)}, keyFace, text, green, Kind::Key},
    {"button.windowSize", {19, 10}, 3, 2, {G(Glyph::SizeLarge), G(Glyph::SizeSmall)}, keyFace, text, green, Kind::Key},
    {"lamp.online", {9, 9}, 1, 1, {None}, panelDeep, text, greenBright, Kind::Lamp},
    {"cursor.arrow", {16, 16}, 1, 1, {G(Glyph::Pointer)}, 0xffffffff, 0xff000000, green, Kind::Cursor},

    // The template editor.
    {"view.template.background", {442, 402}, 1, 1, {None}, panel, text, green, Kind::ViewBackground, templateView},
    {"template.display", {341, 161}, 1, 1, {None}, lcd, lcdInk, green, Kind::Display},
    {"knob.frame", {71, 23}, 1, 1, {None}, lcd, lcdInk, green, Kind::DisplayFrame},
    {"mark.bankEdit", {9, 9}, 1, 1, {T("K")}, panelDeep, text, amber, Kind::Mark},
    {"mark.fileEdit", {9, 9}, 1, 1, {T("F")}, panelDeep, text, green, Kind::Mark},
    {"button.store", {46, 14}, 3, 1, {T("STORE")}, keyFace, text, green, Kind::Key},
    {"glow.store", {48, 16}, 1, 1, {None}, panel, text, greenBright, Kind::Glow},
    {"button.library", {46, 14}, 3, 1, {T("LIBRARY")}, keyFace, text, green, Kind::Key},
    {"spin.templateNumber", {19, 19}, 3, 1, {None}, keyFace, text, green, Kind::Spin},
    {"spin.ccNumber", {19, 18}, 3, 1, {None}, keyFace, text, green, Kind::Spin},
    {"button.popup", {19, 19}, 3, 1, {G(Glyph::TriangleDown)}, keyFace, text, green, Kind::Key},
    {"button.popup.small", {19, 18}, 3, 1, {G(Glyph::TriangleDown)}, keyFace, text, green, Kind::Key},
    {"button.remote", {19, 18}, 3, 1, {T("R")}, keyFace, text, green, Kind::RadioKey},
    {"button.cc", {19, 18}, 3, 1, {T("CC")}, keyFace, text, green, Kind::RadioKey},
    {"button.format0to127", {19, 18}, 3, 1, {None}, keyFace, text, green, Kind::RadioKey},
    {"button.formatMinus64to63", {19, 18}, 3, 1, {None}, keyFace, text, green, Kind::RadioKey},
    {"tab.remote", {38, 106}, 1, 1, {T("REMOTE")}, panelLight, text, green, Kind::Tab},
    {"tab.cc", {38, 106}, 1, 1, {T("CC")}, panelLight, text, green, Kind::Tab},

    // The library view.
    {"view.library.background", {442, 402}, 1, 1, {None}, panel, text, green, Kind::ViewBackground, libraryView},
    {"button.import", {62, 18}, 3, 1, {T("IMPORT")}, keyFace, text, green, Kind::Key},
    {"button.fileOpen", {19, 18}, 3, 1, {G(Glyph::Folder)}, keyFace, text, green, Kind::Key},
    {"scrollbar.arrow.up", {11, 11}, 2, 1, {G(Glyph::ArrowUp)}, 0xff666666, 0xff180f02, green, Kind::ScrollArrow},
    {"scrollbar.arrow.down", {11, 11}, 2, 1, {G(Glyph::ArrowDown)}, 0xff666666, 0xff180f02, green, Kind::ScrollArrow},

    // Overlay panels and their keys.
    {"panel.setup", {442, 402}, 1, 1, {T("SETUP")}, panel, text, green, Kind::PanelBackground, panelPlate},
    {"panel.about", {442, 402}, 1, 1, {T("ABOUT")}, panel, text, green, Kind::PanelBackground, panelPlate},
    {"panel.confirm", {442, 402}, 1, 1, {T("CONFIRM")}, panel, text, green, Kind::PanelBackground, panelPlate},
    {"panel.autoSync", {442, 402}, 1, 1, {T("SYNC")}, panel, text, green, Kind::PanelBackground, panelPlate},
    {"panel.message", {442, 402}, 1, 1, {T("MESSAGE")}, panel, text, green, Kind::PanelBackground, panelPlate},
    {"panel.start", {442, 419}, 1, 1, {T("ZenoA/ZenoB")}, panel, text, green, Kind::PanelBackground, startPlate},
    {"picture.resetStored", {300, 60}, 1, 1, {T("Reset to Stored Data?")}, panelDeep, text, amber, Kind::Picture},
    {"picture.restoreHW", {300, 60}, 1, 1, {T("Reset to Original Data at Startup?")}, panelDeep, text, amber, Kind::Picture},
    {"picture.factorySet", {300, 60}, 1, 1, {T("Reset to Factory Settings?")}, panelDeep, text, amber, Kind::Picture},
    {"picture.caution", {300, 60}, 1, 1, {G(Glyph::Caution)}, panelDeep, text, amber, Kind::Picture},
    {"picture.portError", {300, 60}, 1, 1, {G(Glyph::Error)}, panelDeep, text, red, Kind::Picture},
    {"icon.error", {16, 16}, 1, 1, {G(Glyph::Error)}, panelDeep, text, red, Kind::Mark},
    {"button.ok", {62, 18}, 3, 1, {T("OK")}, keyFace, text, green, Kind::Key},
    {"button.cancel", {62, 18}, 3, 1, {T("CANCEL")}, keyFace, text, green, Kind::Key},
    {"button.yes", {62, 18}, 3, 1, {T("YES")}, keyFace, text, green, Kind::Key},
    {"button.no", {62, 18}, 3, 1, {T("NO")}, keyFace, text, green, Kind::Key},
    {"button.start", {62, 18}, 3, 1, {T("START")}, keyFace, text, green, Kind::Key},
    {"button.retry", {62, 18}, 3, 1, {T("RETRY")}, keyFace, text, green, Kind::Key},
    {"button.closePanel", {13, 11}, 3, 1, {G(Glyph::Close)}, keyFace, text, green, Kind::Key},
    {"button.pulldown", {19, 15}, 3, 1, {G(Glyph::TriangleDown)}, keyFace, text, green, Kind::Key},
    {"field.popup", {180, 15}, 3, 1, {None}, panelDeep, text, green, Kind::Field},
    {"progress", {63, 10}, 1, 1, {None}, panelDeep, text, greenBright, Kind::Progress},
};

} // namespace

// The array converts to a span over all of its entries, in declaration order. Each entry's strip
// is its cell multiplied by columns and rows; for example, a 19x10 cell with 2 categories and 3
// rows gives a 38x30 strip.
std::span<const Entry> entries()
{
    return table;
}

const Entry* find(const char* name)
{
    // A null name returns null before it reaches strcmp, which must not be given a null pointer.
    if (!name)
        return nullptr;
    // Linear scan with exact, case-sensitive comparison. If two rows ever shared a name, only the
    // earlier one could be found.
    for (const Entry& e : table) {
        if (std::strcmp(e.name, name) == 0)
            return &e;
    }
    // Unknown names give null, so every caller has to check the result before using it.
    return nullptr;
}

} // namespace skin
