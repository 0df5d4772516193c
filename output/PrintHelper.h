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

    /** Why the last printHtml failed, in words for the operator; empty after a success. */
    Q_INVOKABLE QString getError() const;

    /**
     * Renders the HTML as a rich-text document into a PDF file. fileName is a "file:" URL (as the save
     * dialog gives it) or a plain path. Returns false, with a log line, when no file was written. Like
     * printHtml, it moves a table row that a page break would cut, and that fits on a page, whole to the
     * next page.
     */
    Q_INVOKABLE bool printHtmlToPdf(const QString &htmlContent, const QString &fileName);
    /**
     * Prints the HTML on the system's default printer without a dialog; false, with the reason in getError,
     * when no printer is set up or printing failed.
     */
    Q_INVOKABLE bool printHtml(const QString &htmlContent);
    /** Opens a local file (a path or a "file:" URL) with the desktop's default handler, by its "file:" URL. */
    Q_INVOKABLE bool openUrl(const QString &fileName);
    /**
     * The folder the save dialogs start in, as a "file:" URL: the Documents folder, made when missing, or
     * the home folder where there is none, so that the dialog's path and its list show the same folder.
     */
    Q_INVOKABLE QString saveFolderUrl() const;
    /**
     * The folder an open dialog for one kind of file ("goodsImport", "waybill") starts in, as a "file:"
     * URL: the folder a file of that kind was last taken from, while it is still there, else
     * saveFolderUrl. Never the program's own folder.
     */
    Q_INVOKABLE QString openFolderUrl(const QString &kind) const;
    /** Remembers the folder of a file (a "file:" URL or a path) taken for that kind, for openFolderUrl. */
    Q_INVOKABLE void rememberOpenFolder(const QString &kind, const QString &fileName);
    /**
     * The absolute local path of the file a save dialog gave: a "file:" URL or a path, a bare or relative
     * name being taken inside folder (a "file:" URL or a path). A name that does not end in "." + suffix
     * (the dialog's default suffix, without the dot; any case) gets it added, after any other suffix
     * ("report.txt" becomes "report.txt.pdf"); an empty suffix adds nothing. Empty for an empty text.
     */
    Q_INVOKABLE QString chosenFilePath(const QString &selected, const QString &folder, const QString &suffix) const;
    /** What the operator is told after a file was written (a path or a "file:" URL): its name and folder. */
    Q_INVOKABLE QString savedFileText(const QString &fileName) const;

    /** A "file:" URL as its local path with native separators; any other text as the path it is. */
    static QString localPathFromText(const QString &fileName);

private:
    bool fail(const QString &errorText, const QString &logText);

    QString m_lastError;
};
