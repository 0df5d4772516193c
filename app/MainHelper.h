#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWindow>

class QGuiApplication;
class QmlBase;
class SettingsManager;

/** Shows the top-level forms (splash, login, main, error) and holds the presentation constants. */
class MainHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float fontNormal READ fontNormal CONSTANT)
    Q_PROPERTY(float fontDialog READ fontDialog CONSTANT)
    Q_PROPERTY(float fontToolbar READ fontToolbar CONSTANT)
    Q_PROPERTY(float fontList READ fontList CONSTANT)
    Q_PROPERTY(bool excelAvail READ excelAvail CONSTANT)
    /** Says for a while that keys or a click went nowhere (typed during a wait or before a box could be read). */
    Q_PROPERTY(QString inputNotice READ inputNotice NOTIFY sgnInputNoticeChanged)
    /** The window that has the keyboard, where the notice is shown; null when none of the program's has it. */
    Q_PROPERTY(QWindow *keyboardWindow READ keyboardWindow NOTIFY sgnKeyboardWindowChanged)

public:
    static constexpr const char *kSplashForm = "qrc:/content/forms/FmSplash.qml";
    static constexpr const char *kLoginForm = "qrc:/content/forms/FmLogin.qml";
    static constexpr const char *kApplicationForm = "qrc:/content/Application.qml";
    static constexpr const char *kErrorForm = "qrc:/content/forms/FmError.qml";

    explicit MainHelper(QObject *parent = nullptr);

    /** Fragments of Qt's own warnings that say nothing useful; dropped from the logs when "WarnFilter" is on. */
    static QStringList warnFilterList();

    /** Binds the helper to the program: its forms, and the notice of keys typed during a wait that went nowhere. */
    void bind(QGuiApplication *application, QmlBase *qmlBase);
    /** Shows the splash and keeps it up for at least 400 ms. */
    bool showSplash();
    void setSettings(SettingsManager *settings);
    void initFonts();
    void closeSplash();
    /** Runs the login form until it closes; false when the form could not be loaded. */
    bool showLogin();
    /** Runs the main window until it closes; false when the form could not be loaded. */
    bool showApplication();

    float fontNormal() const { return m_fontNormal; }
    float fontDialog() const { return m_fontDialog; }
    float fontToolbar() const { return m_fontToolbar; }
    float fontList() const { return m_fontList; }
    bool excelAvail() const { return m_excelAvail; }
    QString inputNotice() const { return m_inputNotice; }
    QWindow *keyboardWindow() const;

signals:
    void sgnDoCloseSplash();
    void sgnInputNoticeChanged();
    void sgnKeyboardWindowChanged();

public slots:
    /** Opens an error form; blocks until it closes only when no event loop is running yet. */
    void showError(QString text);

public:
    /**
     * Every box, question and list calls this as it shows, with its kind (WaitInputGuard::BoxKind: 0 the program's
     * question, 1 a chooser read first, 2 a menu or list the operator opened); see WaitInputGuard::noteBoxShown.
     */
    Q_INVOKABLE void noteBoxShown(QObject *box = nullptr, int kind = 0);
    /** A box that said it showed calls this as it goes; one that does not is forgotten once hidden. */
    Q_INVOKABLE void noteBoxClosed(QObject *box = nullptr);
    Q_INVOKABLE QString getAppName();
    Q_INVOKABLE QString getAppVersion();
    Q_INVOKABLE QString getBuildDate();
    Q_INVOKABLE QString getCompanyDomain();
    Q_INVOKABLE QString getCompanyName();
    /** The records' rounding (Vorel::roundTo), so that the forms round exactly as the records do. */
    Q_INVOKABLE double roundTo(double value, int decimals);
    /** The forms' one number parser (Vorel::parsedNumber): NaN while a field holds no number. */
    Q_INVOKABLE double parsedNumber(QString text, int decimals, bool emptyIsZero);
    /** The screens' one writer of numbers (Vorel::roundedText): "-0.125" to 2 decimals is "-0.12", never "-0.00". */
    Q_INVOKABLE QString roundedText(double value, int decimals);
    /** A stored number as an edit field starts with it (Vorel::fieldText): "12.5", never "0.30000000000000004". */
    Q_INVOKABLE QString fieldText(double value, int decimals, bool zeroIsEmpty);
    /**
     * The forms' one date parser (Vorel::formDateValue): "d.M.yyyy" or "d.M.yy" (years from 2000) as a date at
     * midnight; null for an empty text; undefined for anything else, a year outside 2000..2099 included. A field
     * that still shows storedText, the date the server holds, is that date whatever its year
     * (Vorel::editedDateValue).
     */
    Q_INVOKABLE QVariant parsedDate(QString text, QString storedText = QString());
    /** The same for a date and a time "hh:mm:ss" after it. */
    Q_INVOKABLE QVariant parsedDateTime(QString text);

private:
    bool runForm(const char *url);
    void showInputNotice(int keys, int clicks, bool sameRun);
    /** The question the notice tells of: it goes when that question does. */
    void setNoticeBox(QObject *box);
    void clearBoxNotice();

    QGuiApplication *m_application = nullptr;
    QmlBase *m_qmlBase = nullptr;
    SettingsManager *m_settings = nullptr;
    float m_normalFactor = 1.0f;
    float m_dialogFactor = 1.0f;
    float m_toolbarFactor = 1.0f;
    float m_listFactor = 1.0f;
    float m_baseSize = 0.0f;
    float m_fontNormal = 0.0f;
    float m_fontDialog = 0.0f;
    float m_fontToolbar = 0.0f;
    float m_fontList = 0.0f;
    bool m_excelAvail = false;
    QString m_inputNotice;
    int m_droppedKeys = 0;
    int m_droppedClicks = 0;
    QTimer m_inputNoticeTimer;
    QPointer<QObject> m_noticeBox;
    /** The window of the form that runs (the login form, the main window), while it lives. */
    QPointer<QWindow> m_formWindow;
};
