#pragma once
// Two small titled one-line inputs of the action form. AutomationInlineTemplateTextField is a
// template text with its icon-only insert menu in one input box (an accessory, such as the
// subreddit list button, may stand between them); a chosen value goes to the end of the text.
// AutomationPlainTextField is a plain text of a fixed 112 points, for short numbers. Both write
// every edit at once, also an empty text. Owned by their Qt parent; main thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"

#include <QWidget>
#include <functional>

class QLineEdit;

namespace zavovoz {

class AutomationTemplateInsertMenu;

using AutomationTextWrite = std::function<void(const QString& text)>;

class AutomationInlineTemplateTextField : public QWidget {
    Q_OBJECT
public:
    AutomationInlineTemplateTextField(const QString& title, const QString& placeholder, const QString& text,
        const AutomationTemplateTokenSources& sources, int maxWidth, AutomationTextWrite write,
        QWidget* accessory = nullptr, QWidget* parent = nullptr);

    // The token at the end of the text, after one space unless the text is blank.
    static QString appendTemplateToken(const QString& text, const QString& token);

    QLineEdit* lineEdit() const { return m_line; }
    AutomationTemplateInsertMenu* insertMenu() const { return m_menu; }
    // Replaces the whole text and writes it, as a choice from a list does.
    void replaceText(const QString& text);

private:
    void appendToken(const QString& token);

    AutomationTextWrite m_write;
    QLineEdit* m_line;
    AutomationTemplateInsertMenu* m_menu;
};

class AutomationPlainTextField : public QWidget {
    Q_OBJECT
public:
    AutomationPlainTextField(const QString& title, const QString& placeholder, const QString& text,
        AutomationTextWrite write, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_line; }

private:
    QLineEdit* m_line;
};

} // namespace zavovoz
