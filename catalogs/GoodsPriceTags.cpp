#include "GoodsPriceTags.h"

#include "Dao.h"
#include "FileTexts.h"
#include "GenHtmlPriceTags.h"
#include "vorelutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

QVariantList GoodsPriceTags::templatesList()
{
    return GenHtmlPriceTags::getTemplatesList();
}

bool GoodsPriceTags::goodsOfIds(Dao *dao, const QStringList &ids, QList<Vorel::Goods> *goods, QString *error)
{
    QStringList wanted = ids;
    wanted.removeAll(QString());
    wanted.removeDuplicates();
    const DaoResult<QList<Vorel::Goods>> found = dao->getGoodsByIds(wanted);
    if (!found.ok()) {
        *error = found.error;
        return false;
    }
    // One tag per goods item, in the order of the document's lines.
    QHash<QString, Vorel::Goods> byId;
    for (const Vorel::Goods &item : found.value)
        byId.insert(item.id(), item);
    goods->clear();
    for (const QString &id : std::as_const(wanted)) {
        const auto it = byId.constFind(id);
        if (it != byId.cend())
            goods->append(*it);
    }
    return true;
}

GoodsPriceTags::Page GoodsPriceTags::writePage(
    Dao *dao, const QList<Vorel::Goods> &goods, const QString &templateFileName)
{
    Page page;
    // Tags without the firm's name rather than none when it cannot be read.
    const QString firmName = dao->getFirmName().value;
    GenHtmlPriceTags generator;
    const QString html = generator.getHtmlOfPriceTags(goods, firmName, templateFileName);
    if (html.isEmpty()) {
        // A template that cannot be read makes no page; the last one written stays as it was.
        page.error = generator.error;
        return page;
    }
    const QString path
        = QDir::toNativeSeparators(QDir(Vorel::getDataFolder()).absoluteFilePath(QStringLiteral("Ценники.html")));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile file(path);
    const QByteArray bytes = html.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        page.error = QStringLiteral("Ошибка записи файла %1: %2").arg(path, Vorel::fileErrorText(file));
        return page;
    }
    page.path = path;
    return page;
}
