#include "editor/widgets/CLineEdit.h"

#include "editor/memory/RemoteMemAPI.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <memory>

CLineEdit::CLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::returnPressed, this, &CLineEdit::accept);
    connect(this, &QLineEdit::editingFinished, this, &CLineEdit::accept);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text set from outside an edit (a paste by the view, a reset) goes
        // to memory at once; typed text waits for the accept.
        if (!m_editing && !m_fromMemory)
            writeText(text);
    });
}

CLineEdit::~CLineEdit()
{
    unregisterFromMemAPI();
}

void CLineEdit::setValidatorRegExp(const QString& expression)
{
    m_validatorRegExp = expression;
    const QValidator* old = validator();
    if (expression.isEmpty())
        setValidator(nullptr);
    else
        setValidator(new QRegularExpressionValidator(QRegularExpression(expression), this));
    if (old && old->parent() == this)
        delete old;
}

void CLineEdit::assignMemAPI()
{
    MemProxy::assignMemAPI();
    if (isBound())
        updateMemAPI();
}

void CLineEdit::updateMemAPI()
{
    const QString text = getMemAPIString();
    if (m_editing) {
        // What the user is typing is not overwritten; the accept decides.
        // An edit with nothing typed yet follows the value.
        if (this->text() != m_textBefore)
            return;
        m_textBefore = text;
    }
    if (text != this->text())
        showFromMemory(text);
}

void CLineEdit::showFromMemory(const QString& text)
{
    m_fromMemory = true;
    setText(text);
    m_fromMemory = false;
}

void CLineEdit::writeText(const QString& text)
{
    if (isBound() && text != getMemAPIString())
        setMemAPIString(text);
}

QString CLineEdit::finishedText() const
{
    QString text = this->text();
    if (m_endTrim) {
        static const QRegularExpression trailing(QStringLiteral("[ \t]+$"));
        text.remove(trailing);
    }
    return text;
}

void CLineEdit::accept()
{
    if (!m_editing)
        return;
    // The text and whatever those told of the accept write in answer are one
    // user step.
    UserGesture gesture(getMemAPI());
    // Leaving the editing state first: dropping the focus below finishes the
    // editing again.
    m_editing = false;
    const QString text = finishedText();
    const bool changed = text != m_textBefore;
    if (changed) {
        if (text != this->text())
            showFromMemory(text);
        writeText(text);
    } else {
        // Nothing typed: the value may have changed meanwhile (the keyboard,
        // a command), and the old text must not be written back over it.
        updateMemAPI();
    }
    clearFocus();
    emit accepted();
    if (changed)
        emit edited();
}

void CLineEdit::abort()
{
    if (!m_editing)
        return;
    // The old text goes back while still editing, so it is not written.
    setText(m_textBefore);
    m_editing = false;
    updateMemAPI();
    clearFocus();
    emit aborted();
}

void CLineEdit::addressAboutToMove()
{
    if (!m_editing)
        return;
    const QString text = finishedText();
    if (text != m_textBefore && hasAcceptableInput()) {
        UserGesture gesture(getMemAPI());
        writeText(text);
    }
    m_editing = false;
    m_reopenAfterMove = hasFocus();
}

void CLineEdit::addressMoved()
{
    if (!m_reopenAfterMove)
        return;
    m_reopenAfterMove = false;
    m_editing = true;
    m_textBefore = text();
}

void CLineEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (m_editing)
        return;
    m_editing = true;
    m_textBefore = text();
    emit started();
}

void CLineEdit::focusOutEvent(QFocusEvent* e)
{
    // A text the validator would not take is given up, not half written.
    // (A context menu taking the focus leaves the edit open.)
    if (m_editing && e->reason() != Qt::PopupFocusReason && !hasAcceptableInput())
        abort();
    QLineEdit::focusOutEvent(e);
    // The toolkit finishes an edit on focus loss only when the text changed;
    // an unchanged edit still has to end.
    if (m_editing && e->reason() != Qt::PopupFocusReason)
        accept();
}

void CLineEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && m_editing) {
        abort();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CLineEdit::contextMenuEvent(QContextMenuEvent* e)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (!menu)
        return;
    menu->setFont(window()->font());
    menu->exec(e->globalPos());
}
