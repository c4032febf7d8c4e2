#pragma once
// The skin's one table: every picture the editor shows, described by its cell
// size, its rows (states) and columns (categories), its labels and colours.
// The painter draws each entry from this description alone, so adding a
// picture is adding a row here.
//
// A strip is `categories` equal columns by `rows` equal rows of cells:
//   rows 1: a single picture (backgrounds, marks, the glow)
//   rows 2: off, on           (lit with the green LED glow)
//   rows 3: off, on, pressed  (pressed is sunk and darker)
// Scroll-bar arrows use their two rows as normal and highlighted.

#include <QRect>
#include <QRgb>
#include <QSize>

#include <array>
#include <span>

namespace skin {

// What the painter draws for one entry.
enum class Kind {
    WindowBackground, // the main window's dark panel with its title strip
    ViewBackground,   // a view of the window's stack (template editor, library)
    PanelBackground,  // an overlay panel, 442 pixels wide
    Picture,          // a fixed picture with its text (question pictures, caution)
    Key,              // a bevelled push key with a text or glyph per category
    RadioKey,         // a small square key with an LED in its corner
    Lamp,             // a round LED
    Mark,             // a small square indicator
    Field,            // a sunken text field with a pop-up triangle
    Spin,             // up half and down half of one key
    Progress,         // a short run of LED segments
    DisplayFrame,     // the frame shown behind the selected knob on the display
    Display,          // the knob display (LCD) surface
    Tab,              // the lit tab at the left edge of a knob-setting half
    Glow,             // the soft green halo behind the Store key
    ScrollArrow,      // a scroll-bar arrow; rows are normal, highlighted
    Cursor,           // the arrow pointer
};

// Glyphs the painter can draw instead of a text label.
enum class Glyph {
    None,
    Close,        // a cross
    Minimize,     // a bar at the bottom
    Pin,          // stays on top
    SizeSmall,    // window-size key, shown while large: shrink
    SizeLarge,    // window-size key, shown while small: grow
    TriangleDown, // pop-up opener
    ArrowUp,
    ArrowDown,
    Caution,      // a triangle with an exclamation mark
    Error,        // a round sign with a cross
    Folder,       // file open
    Pointer,      // arrow pointer
};

struct Label {
    Glyph glyph = Glyph::None;
    const char* text = nullptr; // used when glyph is None; may be empty
};

inline constexpr int MaxCategories = 4;

// Fixed details of a background, placed where the views put their controls.
struct Decor {
    enum Type { Well, Plate, Caption, Screw } type;
    QRect rect;               // logical pixels inside the cell
    const char* text = nullptr; // captions only
};

struct Entry {
    const char* name;
    QSize cell;          // one cell, in logical pixels
    int rows;            // 1, 2 or 3 (see above)
    int categories;      // columns, at least 1
    std::array<Label, MaxCategories> labels; // one per category
    QRgb face;           // the body colour
    QRgb ink;            // text and glyph colour when not lit
    QRgb lit;            // the glow, lit text and LED colour
    Kind kind;
    std::span<const Decor> decor = {};

    // The whole strip, in logical pixels.
    QSize stripSize() const { return QSize(cell.width() * categories, cell.height() * rows); }
};

// The table, in the order the gallery shows it.
std::span<const Entry> entries();
// The entry of that name, or null.
const Entry* find(const char* name);

// The palette the drawn skin shares with the application style.
namespace colors {
inline constexpr QRgb panel = 0xff232323;       // menu bar background, 35,35,35
inline constexpr QRgb panelLight = 0xff3a3a3a;
inline constexpr QRgb panelDeep = 0xff141414;
inline constexpr QRgb text = 0xffdcdcdc;        // 220,220,220
inline constexpr QRgb textDim = 0xff666666;     // 102,102,102
inline constexpr QRgb green = 0xff00cc00;       // 0,204,0
inline constexpr QRgb greenBright = 0xff00ff00; // 0,255,0
inline constexpr QRgb rowOdd = 0xff595959;      // 89,89,89
inline constexpr QRgb rowEven = 0xff484747;     // 72,71,71
inline constexpr QRgb base = 0xff999999;        // 153,153,153
inline constexpr QRgb keyFace = 0xff4a4a4a;
inline constexpr QRgb lcd = 0xffc8d4ee;         // display surface
inline constexpr QRgb lcdInk = 0xff12268e;      // selected knob text, 18,38,142
inline constexpr QRgb amber = 0xffe0a000;
inline constexpr QRgb red = 0xffd03020;
} // namespace colors

} // namespace skin
