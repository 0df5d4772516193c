#include "GoodsPriceTags.h"

#include "Dao.h"
#include "FileTexts.h"
#include "GenHtmlPriceTags.h"
#include "ModelGoods.h"
#include "voreldebug.h"
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

GoodsPriceTags::GoodsPriceTags(ModelGoods &goods)
    : m_goods(goods)
{
}

QVariantList GoodsPriceTags::templatesList()
{
    return GenHtmlPriceTags::getTemplatesList();
}

QString GoodsPriceTags::printMarked(const QString &templateFileName, int repeats)
{
    logDebug(m_goods.logTag(), &m_goods, QStringLiteral("printPriceTagsOfSelected"));
    QList<Vorel::Goods> goods;
    for (int row : m_goods.markedRows()) {
        for (int copy = 0; copy < repeats; ++copy)
            goods.append(m_goods.rows().at(row));
    }
    return writePage(goods, templateFileName);
}

QString GoodsPriceTags::printIds(const QStringList &ids, const QString &templateFileName)
{
    logDebug(m_goods.logTag(), &m_goods, QStringLiteral("printPriceTagsOfSelectedIds cnt:%1").arg(ids.size()));
    m_goods.setLastError(QString());
    // The goods are fetched by their ids: the table's rows are whatever the goods tab's filters left, and
    // reloading them would undo the operator's filters and marks there.
    QStringList wanted = ids;
    wanted.removeAll(QString());
    wanted.removeDuplicates();
    const DaoResult<QList<Vorel::Goods>> found = m_goods.dao()->getGoodsByIds(wanted);
    if (!found.ok()) {
        m_goods.setLastError(found.error);
        logWarning(m_goods.logTag(), &m_goods, QStringLiteral("printPriceTagsOfSelectedIds error:%1").arg(found.error));
        return {};
    }
    // One tag per goods item, in the order of the document's lines.
    QHash<QString, Vorel::Goods> byId;
    for (const Vorel::Goods &item : found.value)
        byId.insert(item.id(), item);
    QList<Vorel::Goods> goods;
    for (const QString &id : qAsConst(wanted)) {
        const auto it = byId.constFind(id);
        if (it != byId.cend())
            goods.append(*it);
    }
    return writePage(goods, templateFileName);
}

QString GoodsPriceTags::writePage(const QList<Vorel::Goods> &goods, const QString &templateFileName)
{
    m_goods.setLastError(QString());
    // Tags without the firm's name rather than none when it cannot be read.
    const QString firmName = m_goods.dao()->getFirmName().value;
    GenHtmlPriceTags generator;
    const QString html = generator.getHtmlOfPriceTags(goods, firmName, templateFileName);
    if (html.isEmpty()) {
        // A template that cannot be read makes no page; the last one written stays as it was.
        m_goods.setLastError(generator.error);
        logWarning(m_goods.logTag(), &m_goods, QStringLiteral("makePriceTagsHtml error:%1").arg(generator.error));
        return {};
    }
    const QString path
        = QDir::toNativeSeparators(QDir(Vorel::getDataFolder()).absoluteFilePath(QStringLiteral("Ценники.html")));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile file(path);
    const QByteArray bytes = html.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        m_goods.setLastError(QStringLiteral("Ошибка записи файла %1: %2").arg(path, Vorel::fileErrorText(file)));
        logWarning(
            m_goods.logTag(), &m_goods, QStringLiteral("makePriceTagsHtml error:%1 %2").arg(path, file.errorString()));
        return {};
    }
    return path;
}
