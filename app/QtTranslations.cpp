#include "QtTranslations.h"

#include <QCoreApplication>

namespace {
struct Text
{
    const char *context;
    const char *source;
    const char *russian;
};

// Qt's QML file and message dialogs (QtQuick.Dialogs) are not in the catalogs Debian ships for Qt 6.4.
const Text kDialogTexts[] = {
    {"FileDialog", "File name", "Имя файла"},
    {"FileDialog", "Filter", "Фильтр"},
    {"MessageDialog", "Show Details...", "Показать подробности..."},
    {"MessageDialog", "Hide Details...", "Скрыть подробности..."},
};
} // namespace

QtTranslations::QtTranslations(QObject *parent)
    : QTranslator(parent)
{
}

QStringList QtTranslations::install(const QString &folder, QObject *owner)
{
    QStringList failed;
    // qt_ru holds the Qt base texts; the Qt Quick ones are a catalog of their own.
    for (const QString &name : {QStringLiteral("qt_ru"), QStringLiteral("qtdeclarative_ru")}) {
        auto *translator = new QTranslator(owner);
        if (!translator->load(name, folder)) {
            failed << name;
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
    }
    QCoreApplication::installTranslator(new QtTranslations(owner));
    return failed;
}

QString QtTranslations::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText)
        return {};
    for (const Text &text : kDialogTexts) {
        if (qstrcmp(text.context, context) == 0 && qstrcmp(text.source, sourceText) == 0)
            return QString::fromUtf8(text.russian);
    }
    return {};
}

bool QtTranslations::isEmpty() const
{
    return false;
}
