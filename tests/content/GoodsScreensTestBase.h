#pragma once

#include "GoodsPricesTestBase.h"

#include "Dao.h"
#include "FileOpenRecorder.h"
#include "Goods.h"
#include "ModelGoods.h"
#include "PrintHelper.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtTest>

/** What the cells of one column of a table show now, as its delegates hold them, in no particular order. */
inline QStringList shownCells(QQuickItem *item, int column)
{
    QStringList cells;
    if (!item)
        return cells;
    if (item->property("column") == QVariant(column) && item->metaObject()->indexOfProperty("display") >= 0)
        cells << item->property("display").toString();
    for (QQuickItem *child : item->childItems())
        cells << shownCells(child, column);
    return cells;
}

/**
 * The goods tab against the demo server, with its forms, imports and exports: what the goods suites share. Each
 * suite's test starts on a fresh server (a slow one where keys are typed ahead of its answers).
 */
class GoodsScreensTestBase : public GoodsPricesTestBase
{
protected:
    void setUpSuite()
    {
        prepareFormTests();
        Vorel::registerRecordTypes();
    }
    /** slowServer: the server answers late, so that keys typed ahead come while it waits. */
    void setUpTest(bool slowServer)
    {
        initScreens(true, QJsonObject(), slowServer ? QStringList {"--delay", "400"} : QStringList());
    }
    void tearDownTest() { cleanupScreens(); }

    void beforeLoad(QQmlContext *context) override;

    QObject *goodsPage();
    void applyFilters(QObject *page, const QVariantMap &fields, const QVariantMap &groups, const QVariantMap &prices);
    int rowOfName(const QString &name) const;
    /** Writes a goods list for an import; its "file:" URL, empty when it could not be written. */
    static QString writeList(const QString &path, const QByteArray &content);
    ModelGoods *goods() const { return m_models->goods(); }
    /** Saves record on the server as it stands, as another workplace or an import would; false when refused. */
    bool storeRaw(const QJsonObject &record);
    /** Opens the goods form on the goods item of that Id, as the table shows it after a reload. */
    void editGoods(QObject *page, const QString &id);
    /** Shows each error over owner with the program's own error form, as the program does; error is the form shown. */
    void showErrorsAsTheProgram(QWindow *owner, QPointer<QQuickWindow> *error);

    // The tab names the files it saves through "print_helper", as in the program; nothing is really opened.
    PrintHelper m_printHelper;
    FileOpenRecorder m_opener;
};

inline void GoodsScreensTestBase::showErrorsAsTheProgram(QWindow *owner, QPointer<QQuickWindow> *error)
{
    // The form first, then whatever events came meanwhile.
    m_helper->alsoShow = [this, error, owner](const QString &text) {
        *error = qobject_cast<QQuickWindow *>(create(
            QUrl(QStringLiteral("qrc:/content/forms/FmError.qml")), {{"transientParent", QVariant::fromValue(owner)}}));
        QVERIFY(*error);
        (*error)->setProperty("text", text);
        (*error)->show();
        QCoreApplication::processEvents();
    };
}

inline void GoodsScreensTestBase::beforeLoad(QQmlContext *context)
{
    ScreenModelsTestBase::beforeLoad(context);
    context->setContextProperty(QStringLiteral("print_helper"), &m_printHelper);
}

inline QString GoodsScreensTestBase::writeList(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return QUrl::fromLocalFile(path).toString();
}

inline QObject *GoodsScreensTestBase::goodsPage()
{
    QObject *page = openScreen(QStringLiteral("Goods"));
    if (page && !page->property("modelReady").toBool())
        return nullptr;
    return page;
}

inline void GoodsScreensTestBase::applyFilters(
    QObject *page, const QVariantMap &fields, const QVariantMap &groups, const QVariantMap &prices)
{
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        QVERIFY(findByName(page, it.key() + QStringLiteral("Field"))->setProperty("text", it.value()));
    findByName(page, "cbxGroups")->setProperty("prpMapSelectedValues", groups);
    findByName(page, "cbxPrices")->setProperty("prpMapSelectedValues", prices);
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
}

inline int GoodsScreensTestBase::rowOfName(const QString &name) const
{
    const QList<Vorel::Goods> &rows = goods()->rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).name() == name)
            return row;
    }
    return -1;
}

inline bool GoodsScreensTestBase::storeRaw(const QJsonObject &record)
{
    return m_dao->save(QStringLiteral("Goods"), QStringLiteral("Goods"), record).failed == 0;
}

inline void GoodsScreensTestBase::editGoods(QObject *page, const QString &id)
{
    QMetaObject::invokeMethod(page, "updateFiltersAndLoadData");
    const int row = goods()->getIndexOf(id);
    QVERIFY(row >= 0);
    QQuickWindow *form = editForm(page);
    QMetaObject::invokeMethod(page, "editDocument", Q_ARG(QVariant, row));
    QTRY_VERIFY(form->isVisible());
}
