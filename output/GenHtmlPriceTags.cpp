#include "GenHtmlPriceTags.h"

#include "WholeCharacters.h"
#include "voreldebug.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QVariantMap>

#include <qrcodegen.hpp>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
const QString kLogTag = QStringLiteral("PriceTags");

constexpr int kTagsPerRow = 3;
constexpr int kMaxNameLength = 110;
// Room for a code on the tag, in CSS pixels.
constexpr int kQrImageSize = 40;
constexpr int kQrQuietModules = 4;
// A CSS pixel is 1/96 inch on paper. A module of a whole number of 1/300 inch is a whole number of dots
// on a 300, 600 or 1200 dpi printer; a module that falls between dots prints some columns a dot
// narrower than others or grey, and a scanner misreads such a code.
constexpr int kCssPixelsPerInch = 96;
constexpr int kPrintDotsPerInch = 300;

const QString kNbsp = QStringLiteral("&nbsp;");

QString orNbsp(const QString &text)
{
    return text.isEmpty() ? kNbsp : text.toHtmlEscaped();
}

QString unitPriceText(const Vorel::Goods &goods)
{
    if (goods.measure().isEmpty() || !(goods.netto() > 0))
        return kNbsp;
    const double unitPrice = Vorel::roundTo(goods.price() / goods.netto(), 2);
    return QStringLiteral("Цена %1 р. за 1 %2").arg(moneyToText(unitPrice), goods.measure().toHtmlEscaped());
}

// A tag that only fills up the last row: the row's outer element (the cell with its borders) without
// anything in it. A filled-in tag with no goods would print the firm and "0.00 р": a wrong price tag.
// A row that is not one element gets its placeholders emptied.
QString blankTag(const QString &row)
{
    static const QRegularExpression element(
        QStringLiteral("^(\\s*<([A-Za-z][A-Za-z0-9]*)\\b[^>]*>).*(</\\2\\s*>\\s*)$"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = element.match(row);
    if (match.hasMatch())
        return match.captured(1) + match.captured(3);
    return GenHtmlBase::fillPlaceholders(row, QStringList(8, QString()));
}

} // namespace

const QString &GenHtmlPriceTags::builtInHeader()
{
    static const QString header = QStringLiteral(
        "\n"
        "<!DOCTYPE html>\n"
        "<html lang=\"ru\">\n"
        "<head>\n"
        "<meta charset=\"UTF-8\">\n"
        "<title>Ценник</title>\n"
        "<style>\n"
        "@media print {\n"
        "  body, html { margin: 0; padding: 0; width: 210mm; height: 290mm; }\n"
        "}\n"
        "table { width: 95%; border-collapse: collapse; table-layout: fixed; }\n"
        "td { border: 1px solid black; width: 33.33%; height: 120px; padding: 5px; box-sizing: border-box; "
        "vertical-align: top; font-family: \"DejaVu Sans\", Arial, sans-serif; }\n"
        ".cell-content { display: flex; flex-direction: column; height: 120px; justify-content: flex-start; }\n"
        ".firmname { font-size: 8px; text-align: center; }\n"
        ".firmname:empty { display: none; }\n"
        ".firmname.empty { display: none; }\n"
        ".product-name { font-size: 12px; font-weight: bold; text-align: left; line-height: 1.0; max-height: 3.5em; "
        "display: -webkit-box; -webkit-line-clamp: 2; -webkit-box-orient: vertical; margin-top: 1px; "
        "margin-bottom: 10px; white-space: normal; word-break: break-all; overflow-wrap: break-word; "
        "hyphens: auto; }\n"
        ".price { font-size: 30px; font-weight: bold; text-align: center; margin-top: 3px; }\n"
        ".print-row { font-size: 10px; display: flex; width: 100%; box-sizing: border-box; }\n"
        ".left-text { margin-top: 5px; width: 80%; display: flex; flex-direction: column; "
        "justify-content: flex-end; height: 30px; box-sizing: border-box; }\n"
        ".left-text p { margin: 0; line-height: 1.0em; }\n"
        ".right-qr { width: 20%; display: flex; justify-content: flex-end; align-items: center; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<table width=\"95%\">\n");
    return header;
}

const QString &GenHtmlPriceTags::builtInRow()
{
    static const QString row = QStringLiteral("\n"
                                              "<td width=\"33%\">\n"
                                              "  <div class=\"cell-content\">\n"
                                              "    <div class=\"firmname\">%1</div>\n"
                                              "    <div class=\"product-name\">%2</div>\n"
                                              "    <div class=\"price\">%3 р</div>\n"
                                              "    <div class=\"print-row\">\n"
                                              "      <div class=\"left-text\">\n"
                                              "        <p><br></p>\n"
                                              "        <p><br></p>\n"
                                              "        <p>%4</p>\n"
                                              "        <p>%5</p>\n"
                                              "        <p>%6</p>\n"
                                              "        <p>%7</p>\n"
                                              "      </div>\n"
                                              "      <div class=\"right-qr\">\n"
                                              "        %8\n"
                                              "      </div>\n"
                                              "    </div>\n"
                                              "  </div>\n"
                                              "</td>\n");
    return row;
}

const QString &GenHtmlPriceTags::builtInFooter()
{
    static const QString footer = QStringLiteral("\n</table>\n</body>\n</html>\n");
    return footer;
}

QString GenHtmlPriceTags::getHtml(QJsonObject document)
{
    Q_UNUSED(document)
    return QStringLiteral("dummy");
}

QVariantList GenHtmlPriceTags::getTemplatesList()
{
    return getTemplatesList(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PrintTemplates")));
}

QVariantList GenHtmlPriceTags::getTemplatesList(const QString &folder)
{
    QVariantList list;
    list << QVariantMap {
        {QStringLiteral("fldText"), QStringLiteral("Стандартный")}, {QStringLiteral("fldValue"), StandardTemplateId}};
    const QString prefix = QStringLiteral("PriceTag_");
    const QString suffix = QStringLiteral(".html");
    const QDir dir(folder);
    const QFileInfoList files
        = dir.entryInfoList({prefix + QLatin1Char('*') + suffix}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        list << QVariantMap {
            {QStringLiteral("fldText"), name.mid(prefix.size(), name.size() - prefix.size() - suffix.size())},
            {QStringLiteral("fldValue"), file.absoluteFilePath()}};
    }
    return list;
}

QString GenHtmlPriceTags::getHtmlOfPriceTags(
    QList<Vorel::Goods> goods, const QString &firmName, const QString &templateName)
{
    const bool loaded = loadTemplate(templateName, builtInHeader(), builtInRow(), builtInFooter());
    if (loaded && row.isEmpty()) {
        // The tags are made of the row part alone.
        error = QStringLiteral("Пустой элемент детализации [__ROW__] файла шаблона %1: ценникам не из чего строиться")
                    .arg(templateName);
    }
    if (!loaded || row.isEmpty()) {
        // Half a template would make a broken page; the caller reports the reason kept in error.
        logWarning(kLogTag, this, QStringLiteral("getHtmlOfPriceTags error: %1").arg(error));
        return {};
    }

    QString page = header;
    const int tags = goods.size();
    const int cells = (tags + kTagsPerRow - 1) / kTagsPerRow * kTagsPerRow;

    // Every data value is escaped; "&nbsp;" and the image element are our own markup.
    const QString firm = firmName.toHtmlEscaped();
    for (int i = 0; i < cells; ++i) {
        if (i % kTagsPerRow == 0)
            page += QStringLiteral("<tr>\n");
        if (i < tags) {
            const Vorel::Goods &item = goods.at(i);
            page += fillPlaceholders(row,
                {
                    firm,
                    leftWholeCharacters(item.name(), kMaxNameLength).toHtmlEscaped(),
                    moneyToText(item.price()),
                    orNbsp(item.country()),
                    unitPriceText(item),
                    orNbsp(item.vendorCode()),
                    item.barcode().toHtmlEscaped(),
                    makeQrImage(item.barcode()),
                });
        } else {
            page += blankTag(row);
        }
        if (i % kTagsPerRow == kTagsPerRow - 1)
            page += QStringLiteral("</tr>\n");
    }
    page += footer;
    logDebug(kLogTag, this,
        QStringLiteral("getHtmlOfPriceTags tags:%1 template:%2").arg(QString::number(tags), templateName));
    return page;
}

QString GenHtmlPriceTags::makeQrImage(const QString &text)
{
    if (text.isEmpty())
        return {};

    const QByteArray utf8 = text.toUtf8();
    std::optional<qrcodegen::QrCode> encoded;
    try {
        if (utf8.contains('\0')) {
            // The text encoder stops at a zero byte; such a text goes in as bytes.
            encoded = qrcodegen::QrCode::encodeBinary(
                std::vector<std::uint8_t>(utf8.begin(), utf8.end()), qrcodegen::QrCode::Ecc::LOW);
        } else {
            encoded = qrcodegen::QrCode::encodeText(utf8.constData(), qrcodegen::QrCode::Ecc::LOW);
        }
    } catch (const qrcodegen::data_too_long &e) {
        logWarning(kLogTag, nullptr,
            QStringLiteral("makeQrImage error: text of %1 bytes too long for a QR code (%2)")
                .arg(QString::number(utf8.size()), QString::fromUtf8(e.what())));
        return {};
    }
    const qrcodegen::QrCode &code = *encoded;

    // A whole number of pixels per module keeps every module the same width, and four light modules
    // round the code are the quiet zone a decoder needs to find it among the other print on the tag.
    // The bitmap has one pixel per 1/300 inch of the printed code, so that a 300 dpi printer takes it
    // dot for dot and a 600 or 1200 dpi one repeats each pixel, never blending two modules.
    const int modules = std::max(1, code.getSize());
    const int span = modules + 2 * kQrQuietModules;
    const int dotsPerModule = kQrImageSize * kPrintDotsPerInch / kCssPixelsPerInch / span;
    const int pixelsPerModule = std::max(1, dotsPerModule);
    const int size = span * pixelsPerModule;

    QImage image(size, size, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < code.getSize(); ++y) {
        for (int x = 0; x < code.getSize(); ++x) {
            if (!code.getModule(x, y))
                continue;
            const int left = (x + kQrQuietModules) * pixelsPerModule;
            const int top = (y + kQrQuietModules) * pixelsPerModule;
            for (int py = top; py < top + pixelsPerModule; ++py) {
                for (int px = left; px < left + pixelsPerModule; ++px)
                    image.setPixel(px, py, 1);
            }
        }
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        logWarning(kLogTag, nullptr, QStringLiteral("makeQrImage error: PNG not written"));
        return {};
    }
    // The code is shown as big as the tag's room allows with whole dots per module on paper. A code
    // too big for even one dot per module is shown at the room's size, so none spills into the next
    // tag. The browser scales it without smoothing, keeping the module edges sharp.
    const QString shownSize = dotsPerModule > 0
        ? QString::number(qreal(span * dotsPerModule * kCssPixelsPerInch) / kPrintDotsPerInch)
        : QString::number(kQrImageSize);
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\" "
                          "style=\"image-rendering: pixelated\"   />")
        .arg(QString::fromLatin1(png.toBase64()), shownSize);
}
