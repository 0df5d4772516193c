#pragma once

#include "Prompter.h"

/** The program's prompter: the toolkit's standard message boxes, without parent, waiting for the user. */
class MessageBoxPrompter : public Prompter
{
public:
    void critical(const QString &title, const QString &text) override;
    void information(const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
};
