#pragma once
// The application style: Fusion underneath, with the editor's palette and its
// own drawing of menus, menu bars, scroll bars, check and radio marks, tree
// branch arrows and frames.
//
// Menus, menu bars and scroll bars always take the editor's look. Item views
// (their frames, marks, branch arrows and selected rows) take it only inside
// the kit's pop-ups, recognised by their object names "CPopupListWidget" and
// "CPopupTreeWidget" (or a widget carrying the property named by
// KitProperty); everything else keeps Fusion's look.

#include <QFont>
#include <QProxyStyle>
#include <QRgb>

class RemoteEditorStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr QRgb colorPaletteBase = 0xff999999;                // 153,153,153
    static constexpr QRgb colorPaletteText = 0xff180f02;                // 24,15,2
    static constexpr QRgb colorPaletteHighlight = 0xff180f02;           // 24,15,2
    static constexpr QRgb colorPaletteHighlightedText = 0xff00cc00;     // 0,204,0
    static constexpr QRgb colorPaletteFrame = 0xffffffff;               // 255,255,255
    static constexpr QRgb colorScrollBarBackground = 0xff666666;        // 102,102,102
    static constexpr QRgb colorScrollBarForeground = 0xff180f02;        // 24,15,2
    static constexpr QRgb colorListViewLine = 0xff180f02;               // 24,15,2
    static constexpr QRgb colorMenuBarEnableBackgorund = 0xff232323;    // 35,35,35
    static constexpr QRgb colorMenuBarEnableText = 0xffdcdcdc;          // 220,220,220
    static constexpr QRgb colorMenuBarDisableBackgorund = 0xff232323;   // 35,35,35
    static constexpr QRgb colorMenuBarDisableText = 0xff666666;         // 102,102,102
    static constexpr QRgb colorMenuBarSelectBackground = 0xff232323;    // 35,35,35
    static constexpr QRgb colorMenuBarSelectText = 0xff00cc00;          // 0,204,0
    static constexpr QRgb colorMenuEnableBackground = 0xff999999;       // 153,153,153
    static constexpr QRgb colorMenuEnableText = 0xff180f02;             // 24,15,2
    static constexpr QRgb colorMenuDisableBackground = 0xff999999;      // 153,153,153
    static constexpr QRgb colorMenuDisableText = 0xff666666;            // 102,102,102
    static constexpr QRgb colorMenuSunkenBackground = 0xff000000;       // 0,0,0
    static constexpr QRgb colorMenuSunkenText = 0xff00cc00;             // 0,204,0
    static constexpr QRgb colorMenuSelectBackground = 0xff180f02;       // 24,15,2
    static constexpr QRgb colorMenuSelectText = 0xff00cc00;             // 0,204,0

    // A widget with this property set to true is drawn like the kit's pop-ups.
    static constexpr const char* KitProperty = "remoteEditorKit";

    RemoteEditorStyle();

    // Menu entries are drawn at least this many pixels high, whatever the
    // (small) font of the window they open from: a menu is read, not fitted
    // into the skin.
    static constexpr int MenuTextPixels = 12;
    // The font a menu entry is drawn with for the menu's font.
    static QFont menuTextFont(const QFont& menuFont);

    // True for the kit's pop-up list and tree widgets and everything inside them.
    static bool isKitWidget(const QWidget* widget);

    QPalette standardPalette() const override;
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    void drawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawMenuBarItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    bool drawKitPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter) const;
};
