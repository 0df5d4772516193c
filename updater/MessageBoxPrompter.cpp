/*
 * Shows the toolkit's modal message boxes with no parent window; question returns true only for
 * the Yes button and false for anything else.
 */
#include "MessageBoxPrompter.h"

#include <QMessageBox>

void MessageBoxPrompter::critical(const QString &title, const QString &text)
{
    QMessageBox::critical(nullptr, title, text);
}

void MessageBoxPrompter::information(const QString &title, const QString &text)
{
    QMessageBox::information(nullptr, title, text);
}

bool MessageBoxPrompter::question(const QString &title, const QString &text)
{
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
