/*
 * Collects the texts a window shows and checks them for the language walk. ControlTexts gathers
 * the texts of visible labels, buttons, group boxes, tabs and, when asked, menu items, with Shown
 * judging visibility by walking up to the window; ShownTexts adds the title, TextsOutsideLibrary
 * matches the result against every library caption and hint, and SharedMnemonics reads the marked
 * keys. LiteralAmpersands and HiddenToolButtons look at labels and tool bars directly.
 */
#include "DialogTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QToolBar>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace {

// Controls a person can see in the window: not hidden (the window itself need not be shown), and
// not in a window of their own.
bool Shown(const QWidget *w, const QWidget *window)
{
    // Uses isHidden, not isVisible, so a control counts before its window is shown; meeting
    // another window on the way up, such as a dialog parented to this one, excludes it.
    for (; w != nullptr && w != window; w = w->parentWidget())
        if (w->isHidden() || w->isWindow())
            return false;
    return true;
}

// A tool button that shows an action: its text is the action's, its '&' no mnemonic.
bool IsActionButton(const QAbstractButton *b)
{
    const auto *tool = qobject_cast<const QToolButton *>(b);
    return tool != nullptr && tool->defaultAction() != nullptr;
}

// The window menu of an MDI child: Qt's own, in Qt's texts.
bool IsSystemMenu(const QMenu *menu)
{
    const auto *child = qobject_cast<const QMdiSubWindow *>(menu->parent());
    return child != nullptr && child->systemMenu() == menu;
}

// Texts with their mnemonics: those where '&' marks a key.
QStringList ControlTexts(const QWidget *window, bool withMenus)
{
    QStringList texts;
    for (const QLabel *l : window->findChildren<QLabel *>())
        if (Shown(l, window) && l->textFormat() != Qt::RichText)
            texts << l->text();
    for (const QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (Shown(b, window) && !IsActionButton(b))
            texts << b->text();
    for (const QGroupBox *g : window->findChildren<QGroupBox *>())
        if (Shown(g, window))
            texts << g->title();
    for (const QTabWidget *t : window->findChildren<QTabWidget *>())
        if (Shown(t, window))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
    if (withMenus)
        for (const QMenu *m : window->findChildren<QMenu *>())
            if (!IsSystemMenu(m) && m->parentWidget() != nullptr && Shown(m->parentWidget(), window))
                for (const QAction *a : m->actions())
                    if (!a->isSeparator())
                        texts << a->text();
    return texts;
}

bool HasLetter(const QString &text)
{
    for (QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// A library text as a pattern: "%s", "%d" ... stand for any text, "%%" for '%'.
QRegularExpression Pattern(const QString &text)
{
    static const QRegularExpression conversion("%[-+ 0#]*[0-9]*(?:\\.[0-9]+)?[a-zA-Z%]");
    QString pattern;
    qsizetype last = 0;
    for (auto it = conversion.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pattern += QRegularExpression::escape(text.mid(last, m.capturedStart() - last));
        // For "%d of %s" the pattern is the escaped literal parts with ".*" between them, anchored
        // to the whole text; the dot option lets a filled-in text span lines.
        pattern += m.captured() == "%%" ? QStringLiteral("%") : QStringLiteral(".*");
        last = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(last));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

QStringList ShownTexts(const QWidget *window)
{
    QStringList texts = ControlTexts(window, true);
    texts.prepend(window->windowTitle());
    // Drops empty texts, such as an untitled window or a button with only an icon.
    texts.removeAll(QString());
    return texts;
}

QStringList TextsOutsideLibrary(const QWidget *window, const std::function<QString(int)> &captionText,
                                const std::function<QString(int)> &hintText, const QStringList &allowed)
{
    QSet<QString> plain;
    std::vector<QRegularExpression> patterns;
    for (int n = 1; n < 3000; ++n)
        for (const QString &text : {captionText(n), hintText(n)}) {
            if (text.isEmpty())
                continue;
            // A text with '%' can only be matched as a pattern; any other must match exactly.
            if (text.contains('%'))
                patterns.push_back(Pattern(text));
            else
                plain.insert(text);
        }
    QStringList outside;
    for (const QString &text : ShownTexts(window)) {
        // A text without a letter, such as a number, is never reported; a text shown twice is
        // reported twice.
        if (!HasLetter(text) || plain.contains(text) || allowed.contains(text))
            continue;
        const bool formatted = std::any_of(patterns.begin(), patterns.end(), [&](const QRegularExpression &p) {
            return p.match(text).hasMatch();
        });
        if (!formatted)
            outside << text;
    }
    return outside;
}

QStringList SharedMnemonics(const QWidget *window)
{
    static const QRegularExpression mnemonic("&([^&])");
    QStringList seen;
    QStringList shared;
    for (const QString &text : ControlTexts(window, false)) {
        QString stripped = text;
        // Escaped ampersands go first so "&&" is not read as a mnemonic; only the first remaining
        // "&x" of a text counts.
        stripped.replace("&&", "");
        const QRegularExpressionMatch m = mnemonic.match(stripped);
        if (!m.hasMatch())
            continue;
        // Keys compare lower-cased: "&Save" and "&settings" share "s", listed once, when it is
        // seen the second time.
        const QString key = m.captured(1).toLower();
        if (seen.contains(key) && !shared.contains(key))
            shared << key;
        seen << key;
    }
    return shared;
}

QStringList LiteralAmpersands(const QWidget *window)
{
    QStringList literal;
    for (const QLabel *l : window->findChildren<QLabel *>()) {
        QString text = l->text();
        text.replace("&&", "");
        // Reports the label's own text when a '&' is left after the escaped pairs are removed and
        // no buddy is set.
        if (Shown(l, window) && l->textFormat() != Qt::RichText && text.contains('&') && l->buddy() == nullptr)
            literal << l->text();
    }
    return literal;
}

QStringList HiddenToolButtons(const QWidget *window)
{
    QStringList hidden;
    for (const QToolBar *bar : window->findChildren<QToolBar *>()) {
        // isVisible needs the window on screen: on a window never shown, no tool bar is checked.
        if (!bar->isVisible())
            continue;
        for (QAction *action : bar->actions()) {
            const QWidget *button = bar->widgetForAction(action);
            // A visible action whose button is missing or not visible sits behind the extension
            // arrow; separators and hidden actions are skipped.
            if (!action->isSeparator() && action->isVisible() && (button == nullptr || !button->isVisible()))
                hidden << action->text();
        }
    }
    return hidden;
}
