/*
 * Owns one heap QQmlApplicationEngine, deleted in the destructor, together with its root context.
 * load collects the engine's warnings and the object it creates, for that load only, and
 * disconnects both before returning. registerContext puts values, objects or models into the root
 * context, where every form loaded later can see them.
 */
#include "QmlBase.h"

#include "voreldebug.h"

#include <QAbstractItemModel>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickStyle>
#include <QUrl>

namespace {
const QString kLogTag = QStringLiteral("QmlBase");
} // namespace

QmlBase::QmlBase()
    : m_engine(new QQmlApplicationEngine())
    , m_rootContext(m_engine->rootContext())
{
    logDebug(kLogTag, nullptr, QStringLiteral("QmlBase constructed."));
    // The style must be set before any form imports Qt Quick Controls, which fix the style at
    // first use.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

QmlBase::~QmlBase()
{
    delete m_engine;
}

QObject *QmlBase::load(const QString &url, const QVariantMap &initialProperties)
{
    m_lastLoadErrors.clear();
    QStringList errors;
    const QMetaObject::Connection collecting
        = QObject::connect(m_engine, &QQmlEngine::warnings, [&errors](const QList<QQmlError> &warnings) {
              for (const QQmlError &warning : warnings)
                  errors << warning.toString();
          });
    QObject *created = nullptr;
    // objectCreated passes null when creation failed, so created stays null in that case.
    const QMetaObject::Connection watching = QObject::connect(m_engine, &QQmlApplicationEngine::objectCreated,
        [&created](QObject *object, const QUrl &) { created = object; });

    // The engine keeps them for every load after: they are this form's alone.
    m_engine->setInitialProperties(initialProperties);
    m_engine->load(QUrl(url, QUrl::TolerantMode));
    m_engine->setInitialProperties({});

    QObject::disconnect(collecting);
    QObject::disconnect(watching);
    logDebug(kLogTag, nullptr, QStringLiteral("load complete."));
    if (created)
        return created;

    // A form that did not load leaves the program without a window: say why, loudly.
    m_lastLoadErrors = errors;
    logCritical(kLogTag, nullptr, QStringLiteral("load failed %1: %2").arg(url, errors.join(QStringLiteral("; "))));
    return nullptr;
}

void QmlBase::registerContext(const QString &name, const QVariant &value)
{
    m_rootContext->setContextProperty(name, value);
    logDebug(kLogTag, nullptr, QStringLiteral("registerContext %1").arg(name));
}

void QmlBase::registerContext(const QString &name, QObject *object)
{
    m_rootContext->setContextProperty(name, object);
    logDebug(kLogTag, nullptr, QStringLiteral("registerContext %1").arg(name));
}

void QmlBase::registerContext(const QString &name, QAbstractItemModel *model)
{
    // Without the cast, overload resolution would choose this same function again; the cast
    // selects the QObject overload.
    registerContext(name, static_cast<QObject *>(model));
}
