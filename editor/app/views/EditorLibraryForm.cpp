/*
 * Builds the library view's widgets at fixed pixel places over the skin's background picture and
 * stores each one in the form's pointers: the OK and Cancel keys, two fifty-row lists each with a
 * scroll bar at its right edge, the import file name and keys, and a preview frame with an
 * instrument line, a remote label and twelve knob texts. Each helper makes one widget, giving it
 * its object name and place. Every widget is a child either of the view or of the preview frame.
 */
#include "editor/app/views/EditorLibraryForm.h"
#include "editor/app/views/FormText.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/views/EditorTemplateForm.h"
#include "editor/widgets/CFrame.h"
#include "editor/widgets/CListView.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/skin/Skin.h"

#include <QFont>
#include <QScrollBar>

namespace {

// The places follow the wells and captions of the view's skin picture.
// Eleven rows with room above and below them: a drag held there scrolls.
constexpr QRect TemplateListPlace{8, 38, 196, 197};
constexpr QRect ImportListPlace{226, 38, 196, 197};
constexpr int ListMarginHeight = 6;
constexpr int ScrollBarWidth = 11;
constexpr int KnobColumnWidth = 106;
constexpr int KnobRowHeight = 33;

// Keys draw from one combined skin picture, never stay checked and never take focus, so keyboard
// focus stays on the lists.
COnOffButton* key(QWidget* parent, const char* objectName, const char* skinName, const QRect& place)
{
    auto* button = new COnOffButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(place);
    button->setCombinedImage(Skin::pixmap(QString::fromLatin1(skinName)));
    button->setCheckable(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

CText* text(QWidget* parent, const QString& objectName, const QRect& place, Qt::Alignment alignment)
{
    auto* label = new CText(parent);
    label->setObjectName(objectName);
    label->setGeometry(place);
    label->setAlignment(alignment);
    return label;
}

// Both lists take drops and focus and show fifty rows, eleven to a page. The scroll bar starts one
// pixel right of the list's last column and is as tall as the list: for the template list that is
// x 204, 11 wide and 197 high.
CListView* list(QWidget* parent, const char* objectName, const char* barName, const QRect& place, QScrollBar** bar)
{
    auto* view = new CListView(parent);
    view->setObjectName(QString::fromLatin1(objectName));
    view->setGeometry(place);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setColumnCount(1);
    view->setTrim(true);
    view->setMarginHeight(ListMarginHeight);
    view->setRowCount(50);
    view->setPageStep(11);
    view->setAcceptDrops(true);
    *bar = new QScrollBar(Qt::Vertical, parent);
    (*bar)->setObjectName(QString::fromLatin1(barName));
    (*bar)->setGeometry(place.right() + 1, place.top(), ScrollBarWidth, place.height());
    (*bar)->setFocusPolicy(Qt::NoFocus);
    view->setScrollBar(*bar);
    return view;
}

} // namespace

void Ui_EditorLibrary::setupUi(CFrame* view)
{
    if (view->objectName().isEmpty())
        view->setObjectName(QStringLiteral("EditorLibrary"));
    view->resize(442, 402);
    // After this the view can neither grow nor shrink, so the fixed places below always fit it.
    view->setFixedSize(442, 402);
    view->setBackgroundPixmap(Skin::pixmap(QStringLiteral("view.library.background")));
    view->setFont(skinFont(FontEBM8, 8));
    const QColor lit(220, 220, 220);
    const QColor dim(110, 110, 110);

    btnOK = key(view, "btnOK", "button.ok", {306, 1, 62, 18});
    btnCancel = key(view, "btnCancel", "button.cancel", {372, 1, 62, 18});

    listTemplate = list(view, "listTemplate", "scrollTemplate", TemplateListPlace, &scrollTemplate);
    listImport = list(view, "listImport", "scrollImport", ImportListPlace, &scrollImport);

    txtFileName = text(view, QStringLiteral("txtFileName"), {230, 242, 119, 13}, Qt::AlignLeft | Qt::AlignVCenter);
    setTextColours(txtFileName, lit, dim);
    btnFileOpen = key(view, "btnFileOpen", "button.fileOpen", {353, 240, 19, 18});
    btnImport = key(view, "btnImport", "button.import", {374, 240, 62, 18});

    framePreview = new CFrame(view);
    framePreview->setObjectName(QStringLiteral("framePreview"));
    framePreview->setGeometry(8, 276, 426, 118);
    txtVSTi = text(framePreview, QStringLiteral("txtVSTi"), {4, 2, 300, 13}, Qt::AlignLeft | Qt::AlignVCenter);
    setTextColours(txtVSTi, lit, dim);
    lblRemote = text(framePreview, QStringLiteral("lblRemote"), {322, 2, 100, 13}, Qt::AlignRight | Qt::AlignVCenter);
    setTextColours(lblRemote, QColor(0, 204, 0), dim);
    // Four columns by three rows: knob k sits in column k % 4 and row k / 4. Knob 5 (B2) is
    // therefore at 110, 52, and each text is 100 by 30, which leaves a gap between neighbours.
    for (int k = 0; k < 12; ++k) {
        const QRect place(4 + (k % 4) * KnobColumnWidth, 19 + (k / 4) * KnobRowHeight, KnobColumnWidth - 6,
                          KnobRowHeight - 3);
        CText* knob = text(framePreview, QStringLiteral("txtKnob") + QLatin1String(TemplateKnobNames[k]), place,
                           Qt::AlignLeft | Qt::AlignTop);
        setTextColours(knob, lit, dim);
        knob->setWordWrap(false);
        txtKnob[size_t(k)] = knob;
    }
}
