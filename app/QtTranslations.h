#pragma once

#include <QStringList>
#include <QTranslator>

/** Qt's own texts in Russian: Qt's catalogs from the platform, plus the texts of Qt's QML dialogs that
 *  those catalogs lack. */
class QtTranslations : public QTranslator
{
    Q_OBJECT

public:
    explicit QtTranslations(QObject *parent = nullptr);

    /** Installs Qt's Russian catalogs found in folder and this object's texts; returns the catalogs that
     *  did not load. The translators are children of owner. */
    static QStringList install(const QString &folder, QObject *owner);

    QString translate(
        const char *context, const char *sourceText, const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;
};
