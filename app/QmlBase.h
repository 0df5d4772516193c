#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;
class QObject;
class QQmlApplicationEngine;
class QQmlContext;

/** The one QML engine of the program: every form is loaded and every object registered through it. */
class QmlBase
{
public:
    QmlBase();
    ~QmlBase();
    QmlBase(const QmlBase &) = delete;
    QmlBase &operator=(const QmlBase &) = delete;

    /**
     * Loads a form, with initialProperties set on its root object as it is made; its root object, or null (with
     * Qt's errors in the log) when it produced none. The engine owns it.
     */
    QObject *load(const QString &url, const QVariantMap &initialProperties = {});
    void registerContext(const QString &name, const QVariant &value);
    void registerContext(const QString &name, QObject *object);
    void registerContext(const QString &name, QAbstractItemModel *model);

    QQmlApplicationEngine *engine() const { return m_engine; }
    /** Qt's errors and warnings of the last failed load. */
    QStringList lastLoadErrors() const { return m_lastLoadErrors; }

private:
    QQmlApplicationEngine *m_engine = nullptr;
    QQmlContext *m_rootContext = nullptr;
    QStringList m_lastLoadErrors;
};
