#include "GoodsCodeText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kExponentBarcode
    = QStringLiteral("Строка %1: штрихкод [%2] записан в экспоненциальной форме, как длинное число показывает "
                     "электронная таблица, и его цифры могли потеряться; запишите штрихкод всеми цифрами\r\n");
const QString kNoCodeNumber
    = QStringLiteral("Строка %1: неверный штрихкод [%2]: отрицательное или дробное число не бывает штрихкодом\r\n");
const QString kForeignSign = QStringLiteral("Строка %1: неверный штрихкод [%2]: знак %3 в штрихкоде недопустим; "
                                            "штрихкод пишется цифрами 0-9 и латинскими буквами, без пробелов\r\n");
const QString kGroupedDigits
    = QStringLiteral("Строка %1: неверный штрихкод [%2]: цифры штрихкода пишутся подряд, без разделителей\r\n");

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

/** The signs a shop's own code may hold between its letters and digits. */
bool isCodeSign(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('_');
}

/**
 * A sign as a refusal names it: its code point always, since many are invisible, and the sign itself where it
 * shows.
 */
QString shownSign(char32_t sign)
{
    const QString point = QStringLiteral("U+%1").arg(uint(sign), 4, 16, QLatin1Char('0')).toUpper();
    const QString text = QString::fromUcs4(&sign, 1);
    const bool shows = text.size() > 0 && text.at(0).isPrint() && !text.at(0).isSpace()
        && text.at(0).category() != QChar::Other_Format;
    return shows ? QStringLiteral("«%1» (%2)").arg(text, point) : point;
}

} // namespace

GoodsCodeText::Kind GoodsCodeText::judge(const QString &code, int line, QString *message)
{
    message->clear();
    if (code.isEmpty())
        return Kind::Empty;
    const QString lineText = QString::number(line);
    // A spreadsheet's form of a long number, "4,60700111003E+12": it shows a dozen digits of a code, the rest are
    // lost. A text of the shop's own such as "12E5" has no sign after its E.
    static const QRegularExpression exponent(QStringLiteral(R"(^[+-]?[0-9]+(?:[.,][0-9]+)?[eE][+-][0-9]+$)"));
    // A negative or fractional number ("-4607001110233", "4607001110240.0", "4607001110240,5") is no code
    // whatever its digits.
    static const QRegularExpression negativeOrFraction(
        QStringLiteral(R"(^(?=.*[0-9])(?:-[0-9]*(?:[.,][0-9]*)?|\+?[0-9]*[.,][0-9]*)$)"));
    if (exponent.match(code).hasMatch()) {
        *message = kExponentBarcode.arg(lineText, code);
        return Kind::Refused;
    }
    if (negativeOrFraction.match(code).hasMatch()) {
        *message = kNoCodeNumber.arg(lineText, code);
        return Kind::Refused;
    }
    const qsizetype start = code.startsWith(QLatin1Char('+')) ? 1 : 0;
    bool letters = false;
    bool digitsOnly = start < code.size();
    for (auto it = code.cbegin() + start; it != code.cend();) {
        const QChar c = *it;
        char32_t sign = c.unicode();
        if (c.isHighSurrogate() && it + 1 != code.cend() && (it + 1)->isLowSurrogate()) {
            sign = QChar::surrogateToUcs4(c, *(it + 1));
            ++it;
        }
        ++it;
        if (isAsciiDigit(c))
            continue;
        digitsOnly = false;
        if (isAsciiLetter(c)) {
            letters = true;
        } else if (!isCodeSign(c)) {
            *message = kForeignSign.arg(lineText, code, shownSign(sign));
            return Kind::Refused;
        }
    }
    if (digitsOnly)
        return Kind::Number;
    if (letters && start == 0)
        return Kind::Lettered;
    // A sign stands only before digits; signs between digits alone group them.
    const bool grouped = start == 0 && std::any_of(code.cbegin(), code.cend(), isAsciiDigit);
    *message = grouped ? kGroupedDigits.arg(lineText, code)
                       : kForeignSign.arg(lineText, code, shownSign(code.at(0).unicode()));
    return Kind::Refused;
}

GoodsCodeText::Kind GoodsCodeText::judgeNumber(const QString &written, int line, QString *message)
{
    if (written.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        *message = kExponentBarcode.arg(QString::number(line), written);
        return Kind::Refused;
    }
    return judge(written, line, message);
}
