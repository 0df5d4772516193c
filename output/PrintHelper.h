#pragma once

#include <QObject>
#include <QString>

/** Printing, PDF output and opening of files for the QML screens ("print_helper"). GUI thread only. */
class PrintHelper : public QObject
{
    Q_OBJECT
public:
    explicit PrintHelper(QObject *parent = nullptr);
    ~PrintHelper() override;

    /**
     * Renders the HTML as a rich-text document into a PDF file. fileName is a "file:" URL (as the save
     * dialog gives it) or a plain path. Returns false, with a log line, when no file was written. Like
     * printHtml, it moves a table row that a page break would cut, and that fits on a page, whole to the
     * next page.
     */
    Q_INVOKABLE bool printHtmlToPdf(const QString &htmlContent, const QString &fileName);
    /** Prints the HTML on the system's default printer without a dialog; false when there is no printer. */
    Q_INVOKABLE bool printHtml(const QString &htmlContent);
    /** Opens a local file (a path or a "file:" URL) with the desktop's default handler. */
    Q_INVOKABLE bool openUrl(const QString &fileName);

    /** A "file:" URL as its local path with native separators; any other text as the path it is. */
    static QString localPathFromText(const QString &fileName);
};
