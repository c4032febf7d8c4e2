#pragma once
// A frameless field bound to one text value. Typing is held back until the
// edit is accepted (Return, or leaving the field); Escape gives the old text
// back. Only text the user changed is ever written: an edit left unchanged
// takes whatever the value became meanwhile, and an edit whose field is
// moved to another value is written where it was typed before the field
// shows the new one.

#include "editor/memory/MemProxy.h"

#include <QLineEdit>

class CLineEdit : public QLineEdit, public MemProxy {
    Q_OBJECT
    Q_PROPERTY(QString validatorRegExp READ validatorRegExp WRITE setValidatorRegExp)
    Q_PROPERTY(bool endTrim READ endTrim WRITE setEndTrim)
    Q_PROPERTY(QString namedAddress READ getNamedAddress WRITE setNamedAddress)

public:
    explicit CLineEdit(QWidget* parent = nullptr);
    ~CLineEdit() override;

    QString validatorRegExp() const { return m_validatorRegExp; }
    // A case-sensitive expression every text must match; empty accepts all.
    void setValidatorRegExp(const QString& expression);
    bool endTrim() const { return m_endTrim; }
    void setEndTrim(bool on) { m_endTrim = on; }
    bool isEditing() const { return m_editing; }

    void assignMemAPI() override;
    void updateMemAPI() override;

public slots:
    void accept();
    void abort();

signals:
    void started();
    // Every accept, changed or not; edited() only for an accept that wrote
    // a text the user changed.
    void accepted();
    void edited();
    void aborted();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

    bool holdsUnfinishedEdit() const override { return m_editing; }
    void addressAboutToMove() override;
    void addressMoved() override;

private:
    void writeText(const QString& text);
    // The text as it would be written: trailing blanks cut when asked.
    QString finishedText() const;
    void showFromMemory(const QString& text);

    QString m_validatorRegExp;
    bool m_endTrim = false;
    bool m_editing = false;
    bool m_fromMemory = false;
    // Focus stayed while the field moved: editing goes on at the new value.
    bool m_reopenAfterMove = false;
    QString m_textBefore;
};
