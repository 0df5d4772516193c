#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

/** Template value of the built-in price-tag template: "_STANDARD_". */
extern const QString StandardTemplateId;

/** Money in printed documents: fixedToText with exactly two decimals. */
QString moneyToText(double amount);
/** True when the amount prints as 0.00: a floating-point remainder, not a sum worth a row. */
bool isZeroMoney(double amount);

/**
 * Base of the generators that turn a cash document or a list of goods into HTML.
 * The appenders take plain texts: every argument is HTML-escaped before it goes into the markup,
 * and all arguments of one piece are filled in one pass, so a value holding "%2" stays as it is.
 */
class GenHtmlBase
{
public:
    GenHtmlBase();
    virtual ~GenHtmlBase();

    /** The HTML page of one server document (its JSON form); empty when it cannot be built. */
    virtual QString getHtml(QJsonObject document) = 0;

    static void htmlBegin(QString &out);
    static void htmlEnd(QString &out);
    static void addBr(QString &out);
    static void addHr(QString &out);
    static void addH1(QString &out, const QString &text);
    static void addH2(QString &out, const QString &text);
    static void addH3(QString &out, const QString &text);
    static void addH4(QString &out, const QString &text);
    static void addCenteredBold(QString &out, const QString &text, const QString &boldText);
    static void tableBegin(QString &out, const QString &width);
    static void tableEnd(QString &out);
    static void addRow2(QString &out, const QString &label, const QString &value);
    static void addRow4(
        QString &out, const QString &cell1, const QString &cell2, const QString &cell3, const QString &cell4);
    static void addUnderlined(QString &out, const QString &text);
    static void addLine(QString &out, const QString &text);

    /**
     * Replaces the markers %1 .. %N of pattern with values[0 .. N-1] in one pass; the values are
     * inserted as they are (escape them first where they are data). Markers read as QString::arg
     * reads them (one or two digits); other markers stay untouched.
     */
    static QString fillPlaceholders(const QString &pattern, const QStringList &values);

    /** A document's date and time as printed, "dd.MM.yyyy hh:mm:ss"; empty for an unset one. */
    static QString dateTimeText(const QDateTime &value);

    /**
     * Fills header, row and footer: from the built-in parts when templateName is empty or
     * StandardTemplateId, else from the elements "__HEADER__", "__ROW__" and "__FOOTER__" directly
     * under the root of the XML file templateName. False with a message in error on failure.
     */
    bool loadTemplate(const QString &templateName, const QString &builtInHeader, const QString &builtInRow,
        const QString &builtInFooter);

    QString error;
    QString header;
    QString row;
    QString footer;
};
