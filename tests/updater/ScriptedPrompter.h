#pragma once

#include "Prompter.h"

#include <QList>
#include <QString>
#include <functional>

/** Records every box and answers questions from a script; an unscripted question is answered No. */
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        QString kind; // "critical", "information", "question"
        QString title;
        QString text;
    };

    void critical(const QString &title, const QString &text) override { record("critical", title, text); }
    void information(const QString &title, const QString &text) override { record("information", title, text); }
    bool question(const QString &title, const QString &text) override
    {
        record("question", title, text);
        return m_answers.isEmpty() ? false : m_answers.takeFirst();
    }

    void addAnswer(bool yes) { m_answers.append(yes); }
    QList<Shown> shown() const { return m_shown; }
    QStringList kinds() const
    {
        QStringList result;
        for (const Shown &item : m_shown)
            result.append(item.kind);
        return result;
    }
    /** Called after each box is recorded, e.g. to look at files while the run waits. */
    std::function<void(const Shown &)> onShown;

private:
    void record(const char *kind, const QString &title, const QString &text)
    {
        m_shown.append({QString::fromLatin1(kind), title, text});
        if (onShown)
            onShown(m_shown.last());
    }

    QList<Shown> m_shown;
    QList<bool> m_answers;
};
