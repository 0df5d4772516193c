#pragma once

#include <QString>

/**
 * Everything the updater shows and asks goes through this interface, so that a test can script the
 * answers and read back what was shown. Nothing answers a question on the user's behalf.
 */
class Prompter
{
public:
    virtual ~Prompter();

    virtual void critical(const QString &title, const QString &text) = 0;
    virtual void information(const QString &title, const QString &text) = 0;
    /** A question with the buttons Yes and No; true only for Yes. */
    virtual bool question(const QString &title, const QString &text) = 0;
};
