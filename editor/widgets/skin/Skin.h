#pragma once
// The editor's skin: every picture the views, panels and the style show,
// drawn by the skin painter from one table, cached in memory and on disk,
// and replaceable by a file in the resources' "skin" folder.
//
// A strip is `categories` equal columns by `rows` equal rows (off, on and,
// for three rows, pressed). Widgets cut a cell by dividing the strip's
// logical size (QPixmap::deviceIndependentSize()), never its pixel size.
//
// Names (the contract with the views and panels; cell size, rows x columns):
//   window.background.large    470x465, 1      main window, large
//   window.background.small    470x324, 1      main window, small
//   button.close               13x11, 3        title key: close
//   button.minimize            13x11, 3        title key: minimise
//   button.staysOnTop          13x11, 3        title key: stays on top (checkable)
//   button.windowSize          19x10, 3 x 2    size key; category 0 small, 1 large
//   lamp.online                9x9, 1          on-line lamp
//   cursor.arrow               16x16, 1        the window's arrow pointer (hot spot 1,1)
//   view.template.background   442x402, 1      template editor view
//   template.display           341x161, 1      knob display (frameLCD)
//   knob.frame                 71x23, 1        frame behind the selected knob
//   mark.bankEdit              9x9, 1          keyboard-edited mark
//   mark.fileEdit              9x9, 1          file-modified mark
//   button.store               46x14, 3        Store
//   glow.store                 48x16, 1        glow under Store (transparent edge)
//   button.library             46x14, 3        Library
//   spin.templateNumber        19x19, 3        template number spin (off, up held, down held)
//   spin.ccNumber              19x18, 3        CC number spin (same rows)
//   button.popup               19x19, 3        template / VSTi pop-up openers
//   button.popup.small         19x18, 3        remote-parameter / CC pop-up openers
//   button.remote              19x18, 3        control type: remote
//   button.cc                  19x18, 3        control type: CC
//   button.format0to127        19x18, 3        display format 0..127
//   button.formatMinus64to63   19x18, 3        display format -64..63
//   tab.remote                 38x106, 1       lit tab of the remote half
//   tab.cc                     38x106, 1       lit tab of the CC half
//   view.library.background    442x402, 1      library view
//   button.import              62x18, 3        import one template
//   button.fileOpen            19x18, 3        open a bank file for import
//   scrollbar.arrow.up         11x11, 2        scroll-bar arrow (normal, highlighted)
//   scrollbar.arrow.down       11x11, 2        scroll-bar arrow (normal, highlighted)
//   panel.setup                442x402, 1      Setup panel
//   panel.about                442x402, 1      About panel
//   panel.confirm              442x402, 1      confirmation panels
//   panel.autoSync             442x402, 1      synchronisation panel
//   panel.message              442x402, 1      port messages (not found, open error)
//   panel.start                442x419, 1      start screen (plug-in scan)
//   picture.resetStored        300x60, 1       question of Reset to Stored Data
//   picture.restoreHW          300x60, 1       question of Reset to Original Data at Startup
//   picture.factorySet         300x60, 1       question of Reset to Factory Settings
//   picture.caution            300x60, 1       port not found (text drawn over it)
//   picture.portError          300x60, 1       port open error (text drawn over it)
//   icon.error                 16x16, 1        synchronisation error sign
//   button.ok, button.cancel, button.yes, button.no, button.start,
//   button.retry               62x18, 3        panel keys
//   button.closePanel          13x11, 3        a panel's close key
//   button.pulldown            19x15, 3        pull-down beside the keyboard name
//   field.popup                180x15, 3       port / host pop-up field (off, pointed, open)
//   progress                   63x10, 1        LED strip slid by the progress animations

#include "editor/widgets/skin/SkinTable.h"

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// Used on the GUI thread only, like the pixmaps it returns.
class Skin {
public:
    // At the device pixel ratio of the application (the primary screen's).
    // A widget that may sit on another screen passes its own
    // devicePixelRatioF() to the overload below.
    static QPixmap pixmap(const QString& name);
    // At the given ratio: pixel size = strip size x dpr, carrying the ratio.
    // Unknown names give a null pixmap and one warning per name.
    static QPixmap pixmap(const QString& name, qreal dpr);

    static QStringList names();
    // The table entry, or null for an unknown name.
    static const skin::Entry* entry(const QString& name);
    // One cell's logical size, or an empty size for an unknown name.
    static QSize cellSize(const QString& name);

    // Where <name>.png / <name>.svg replace drawn pictures; by default the
    // resources folder's "skin" folder. Changing it empties the cache.
    static QString overrideDirectory();
    static void setOverrideDirectory(const QString& path);
    static void resetOverrideDirectory();
    // Empties the pictures kept in memory (not those on disk).
    static void clearCache();

    // Where drawn pictures are kept between runs; by default the skin
    // folder of the user's cache folder. Empty keeps none. Changing it
    // empties the memory cache.
    static QString diskCacheDirectory();
    static void setDiskCacheDirectory(const QString& path);
    static void resetDiskCacheDirectory();

    // Maps the skin's font families to the installed DejaVu families. Safe
    // to call more than once.
    static void installFonts();
    static const char* const fontFamilies[3];
};
