/*
 * Holds the HTML pieces shared by the document generators and the loading of their print
 * templates. The appenders add fixed markup to the page string the caller passes, so a page is
 * built as htmlBegin, then the pieces in reading order, then htmlEnd; those that take texts escape
 * them through appendPiece. Of the members here, only loadTemplate uses the object's fields: it
 * sets header, row and footer, or error, for the subclass. moneyToText and isZeroMoney give the
 * two-decimal money texts.
 */
#include "GenHtmlBase.h"

#include "vorelutils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>

#include <algorithm>

// The value a template choice holds for the built-in parts; loadTemplate compares the template
// name against it.
const QString StandardTemplateId = QStringLiteral("_STANDARD_");

QString moneyToText(double amount)
{
    return fixedToText(amount, 2);
}

// Compares texts rather than the double with zero, so a remainder such as 0.000000001 left by
// summing counts as zero while 0.01 does not.
bool isZeroMoney(double amount)
{
    return moneyToText(amount) == QLatin1String("0.00");
}

namespace {

// Escapes only the data texts, never the pattern, which is the markup itself. Filling after
// escaping keeps the inserted values from being read as markup. The texts fill %1, %2 ... in the
// order given.
void appendPiece(QString &out, const QString &pattern, std::initializer_list<QString> texts)
{
    QStringList escaped;
    escaped.reserve(int(texts.size()));
    for (const QString &text : texts)
        escaped << text.toHtmlEscaped();
    out += GenHtmlBase::fillPlaceholders(pattern, escaped);
}

} // namespace

GenHtmlBase::GenHtmlBase() = default;

GenHtmlBase::~GenHtmlBase() = default;

void GenHtmlBase::htmlBegin(QString &out)
{
    out += QStringLiteral("<html><head><meta charset=\"UTF-8\"></head><body>\n");
}

void GenHtmlBase::htmlEnd(QString &out)
{
    out += QStringLiteral("</body></html>\n");
}

void GenHtmlBase::addBr(QString &out)
{
    out += QStringLiteral("<br>\n");
}

void GenHtmlBase::addHr(QString &out)
{
    out += QStringLiteral("<hr>\n");
}

void GenHtmlBase::addH1(QString &out, const QString &text)
{
    appendPiece(out, QStringLiteral("<h1><p style=\"text-align:center\">%1</p></h1>\n"), {text});
}

void GenHtmlBase::addH2(QString &out, const QString &text)
{
    appendPiece(out, QStringLiteral("<h2><p style=\"text-align:center\">%1</p></h2>\n"), {text});
}

void GenHtmlBase::addH3(QString &out, const QString &text)
{
    appendPiece(out, QStringLiteral("<h3><p style=\"text-align:center\">%1</p></h3>\n"), {text});
}

void GenHtmlBase::addH4(QString &out, const QString &text)
{
    appendPiece(out, QStringLiteral("<h4><p style=\"text-align:center\">%1</p></h4>\n"), {text});
}

void GenHtmlBase::addCenteredBold(QString &out, const QString &text, const QString &boldText)
{
    appendPiece(out, QStringLiteral("<p style=\"text-align:center\">%1<b>%2</b></p>\n"), {text, boldText});
}

void GenHtmlBase::tableBegin(QString &out, const QString &width)
{
    appendPiece(out, QStringLiteral("<table width=\"%1\">\n"), {width});
}

void GenHtmlBase::tableEnd(QString &out)
{
    out += QStringLiteral("</table>\n");
}

// A label and value row: the label is right-aligned in the left half and the value bold and
// left-aligned in the right half, so the labels' colons line up at the middle.
void GenHtmlBase::addRow2(QString &out, const QString &label, const QString &value)
{
    appendPiece(out,
        QStringLiteral("<tr><td align=\"right\" style=\"width:50%\">%1</td>"
                       "<td align=\"left\" style=\"width:50%\"><b>%2</b></td></tr>\n"),
        {label, value});
}

void GenHtmlBase::addRow4(
    QString &out, const QString &cell1, const QString &cell2, const QString &cell3, const QString &cell4)
{
    appendPiece(out,
        QStringLiteral("<tr><td align=\"right\" style=\"width:25%\">%1</td>"
                       "<td align=\"right\" style=\"width:25%\">%2</td>"
                       "<td align=\"right\" style=\"width:25%\">%3</td>"
                       "<td align=\"right\" style=\"width:25%\">%4</td></tr>\n"),
        {cell1, cell2, cell3, cell4});
}

void GenHtmlBase::addUnderlined(QString &out, const QString &text)
{
    appendPiece(out, QStringLiteral("<u>%1</u><br>\n"), {text});
}

void GenHtmlBase::addLine(QString &out, const QString &text)
{
    appendPiece(out, QStringLiteral("%1<br>\n"), {text});
}

// Copies the pattern character by character. A '%' followed by a digit starts a marker; anything
// else is copied as it is, including a trailing '%' or a '%' followed by a quote.
QString GenHtmlBase::fillPlaceholders(const QString &pattern, const QStringList &values)
{
    QString result;
    result.reserve(pattern.size());
    const int size = int(pattern.size());
    int i = 0;
    while (i < size) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= size || !pattern.at(i + 1).isDigit()) {
            result += c;
            ++i;
            continue;
        }
        // One or two digits, as QString::arg reads its markers ("%10" is marker ten, not "%1" and "0").
        int length = 1;
        int number = pattern.at(i + 1).digitValue();
        if (i + 2 < size && pattern.at(i + 2).isDigit()) {
            number = number * 10 + pattern.at(i + 2).digitValue();
            length = 2;
        }
        // Example with two values: "%1 of %12" gives the first value, then " of ", then "%12"
        // unchanged, since marker twelve has no value; "%0" is kept the same way.
        if (number >= 1 && number <= values.size())
            result += values.at(number - 1);
        else
            result += pattern.mid(i, length + 1);
        // Skips the '%' and its digits. A third digit is plain text, so "%123" with twelve values
        // gives the twelfth value followed by 3.
        i += length + 1;
    }
    return result;
}

QString GenHtmlBase::dateTimeText(const QDateTime &value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
}

bool GenHtmlBase::loadTemplate(
    const QString &templateName, const QString &builtInHeader, const QString &builtInRow, const QString &builtInFooter)
{
    // Cleared first so a message from an earlier call does not survive a successful load.
    error.clear();
    // The built-in parts are taken as given, without the emptiness check that a file goes through.
    if (templateName.isEmpty() || templateName == StandardTemplateId) {
        header = builtInHeader;
        row = builtInRow;
        footer = builtInFooter;
        return true;
    }

    QFile file(templateName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("Ошибка открытия файла ") + templateName;
        return false;
    }
    // QDomDocument resolves no external entities, so a template cannot pull in other files.
    QDomDocument document;
    if (!document.setContent(&file)) {
        error = QStringLiteral("Ошибка парсинга XML шаблона файла ") + templateName;
        file.close();
        return false;
    }
    file.close();

    const QDomElement root = document.documentElement();
    struct Part
    {
        QString element;
        QString message;
        QString *target;
    };
    // Each part names its element, its message pattern (%1 the file, %2 the element, both filled
    // by one arg call) and the field it fills.
    const Part parts[] = {
        {QStringLiteral("__HEADER__"), QStringLiteral("Не найден элемент заголовка [%2] файла шаблона %1 "), &header},
        {QStringLiteral("__ROW__"), QStringLiteral("Не найден элемент детализации [%2] файла шаблона %1 "), &row},
        {QStringLiteral("__FOOTER__"), QStringLiteral("Не найден элемент окончания [%2] файла шаблона %1 "), &footer},
    };
    for (const Part &part : parts) {
        // Only elements directly under the root are looked at. A part's text is that of the
        // element and everything inside it, trimmed of surrounding whitespace.
        const QDomElement element = root.firstChildElement(part.element);
        // Parts are filled in order, so when the row or footer element is missing, the fields
        // before it already hold the new file's text when false is returned.
        if (element.isNull()) {
            error = part.message.arg(templateName, part.element);
            return false;
        }
        *part.target = element.text().trimmed();
    }
    // A single empty part passes; only a template with all three parts empty is refused.
    if (header.isEmpty() && row.isEmpty() && footer.isEmpty()) {
        // Nothing to print: a page of a few bytes would be reported as printed.
        error = QStringLiteral("Шаблон %1 пуст: в элементах [__HEADER__], [__ROW__] и [__FOOTER__] нет текста")
                    .arg(templateName);
        return false;
    }
    return true;
}
