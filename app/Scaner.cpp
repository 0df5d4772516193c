#include "Scaner.h"

#include "WaitInputGuard.h"
#include "voreldebug.h"

#include <QDebug>

namespace {
const QString kLogTag = QStringLiteral("SCANNER");
const QString kRouteTag = QStringLiteral("plgScaner");
const QChar kGroupSeparator = QChar(29);
constexpr qsizetype kMaxNoiseShown = 40;
} // namespace

Scaner::Scaner(QObject *parent)
    : QObject(parent)
{
    connect(&m_pollTimer, &QTimer::timeout, this, &Scaner::pollPort);
}

Scaner::~Scaner() = default;

bool Scaner::initCommScanner(const QJsonObject &settings)
{
    m_errorText.clear();
    const QString portName = settings.value(QStringLiteral("Port")).toString();
    const QJsonValue baudValue = settings.value(QStringLiteral("Baudrate"));
    const int baudRate = baudValue.isDouble() ? baudValue.toInt(9600) : 9600;

    if (portName.isEmpty()) {
        logInfo(kLogTag, nullptr, QStringLiteral("Comm scanner port not defined, skip initialization."));
        return true;
    }
    logDebug(kLogTag, nullptr, QStringLiteral("Init with port [%1] baudrate [%2]").arg(portName).arg(baudRate));

    m_port.setPortName(portName);
    m_port.setBaudRate(baudRate, QSerialPort::AllDirections);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_errorText = QStringLiteral("Ошибка открытия COM порта сканера штрихкодов ") + portName;
        logWarning(kLogTag, nullptr,
            QStringLiteral("Open port ") + portName + QStringLiteral(" error ") + m_port.errorString());
        return false;
    }
    m_pollTimer.start(kPollIntervalMs);
    m_opened = true;
    return true;
}

void Scaner::finitCommScanner()
{
    if (!m_port.isOpen())
        return;
    logDebug(kLogTag, nullptr, QStringLiteral("finitCommScanner"));
    m_pollTimer.stop();
    m_port.close();
}

bool Scaner::reopenPort()
{
    // A lost device is retried every tick; its warnings are written once per outage, not every 300 ms.
    if (!m_reopenWarned)
        qWarning("Serial port scanner - try reopen");
    m_port.clearError();
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (!m_reopenWarned)
            qWarning("Serial port scanner - unable open port");
        m_reopenWarned = true;
        return false;
    }
    m_reopenWarned = false;
    qInfo("Serial port scanner - sucess reopened port");
    return true;
}

bool Scaner::isDeviceLost() const
{
    // Windows reports an unplugged device as a resource error; a Unix tty or pty whose other side
    // went away shows up as a read error instead.
    const QSerialPort::SerialPortError error = m_port.error();
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
}

void Scaner::pollPort()
{
    if (m_opened && !m_port.isOpen() && !reopenPort())
        return;
    if (!m_port.isOpen())
        return;

    if (isDeviceLost()) {
        qWarning("Serial port scanner resoucre error - try close");
        m_port.close();
        m_buffer.clear();
        // Half a letter from before the loss must not spoil the first code after the reopen.
        m_decoder.resetState();
        return;
    }
    if (m_port.bytesAvailable() <= 0)
        return;

    takeBytes(m_port.readAll());
}

void Scaner::takeBytes(const QByteArray &bytes)
{
    if (m_buffer.size() > kMaxBufferChars)
        m_buffer.clear();
    // An unterminated tail that is already noise is not the start of the next code: a code read after
    // it must come through as it was scanned, not with the noise in front.
    if (hasNoise(m_buffer)) {
        dropNoise(m_buffer);
        m_buffer.clear();
    }
    m_buffer += m_decoder.decode(bytes);
    takeLines();
}

bool Scaner::hasNoise(const QString &text)
{
    for (const QChar c : text) {
        if (c == kGroupSeparator || c == QLatin1Char('\t'))
            continue;
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == QChar::ReplacementCharacter)
            return true;
    }
    return false;
}

void Scaner::dropNoise(const QString &text)
{
    // Shown as code points, so the log says what the line carried; a long run is shown by its start.
    QStringList shown;
    for (const QChar c : QStringView(text).left(kMaxNoiseShown))
        shown << QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    logWarning(kLogTag, nullptr,
        QStringLiteral("Scanner COMM noise dropped, %1 characters: %2")
            .arg(QString::number(text.size()), shown.join(QLatin1Char(' '))));
}

void Scaner::takeLines()
{
    // Every complete line of a read is a code; an unterminated tail waits for the next read, so a
    // code split across two reads is joined. Empty lines (the LF of a CR LF pair) are skipped.
    for (;;) {
        const int lineFeed = m_buffer.indexOf(QLatin1Char('\n'));
        const int carriageReturn = m_buffer.indexOf(QLatin1Char('\r'));
        int end = -1;
        if (lineFeed >= 0 && carriageReturn >= 0)
            end = qMin(lineFeed, carriageReturn);
        else
            end = qMax(lineFeed, carriageReturn);
        if (end < 0)
            return;

        const QString line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        if (end == 0)
            continue;
        if (hasNoise(line)) {
            dropNoise(line);
            continue;
        }
        logDebug(kRouteTag, nullptr, QStringLiteral("Scanner COMM received ") + line);
        routeEvent(line);
    }
}

QString Scaner::normalizeCode(const QString &code)
{
    QString result = code;

    if (!result.isEmpty() && result.size() % 2 == 0) {
        QString undoubled;
        bool doubled = true;
        for (int i = 0; i < result.size(); i += 2) {
            if (result.at(i) != result.at(i + 1)) {
                doubled = false;
                break;
            }
            undoubled.append(result.at(i));
        }
        if (doubled)
            result = undoubled;
    }

    if (result.size() > 9 && result.at(0) == kGroupSeparator && result.at(1) == QLatin1Char('0'))
        result.remove(0, 1);

    if (result.size() > 19 && result.startsWith(QLatin1String("001")) && result.mid(17, 2) == QLatin1String("21"))
        result.remove(0, 1);

    if (result.size() > 19 && result.startsWith(QLatin1String("01")) && result.mid(16, 2) == QLatin1String("21")) {
        result = result.mid(2, 14);
        if (result.startsWith(QLatin1Char('0')))
            result.remove(0, 1);
    }

    return result.trimmed();
}

void Scaner::routeEvent(const QString &code)
{
    qDebug() << "routeEvent: " << code;
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty())
        return;
    // A code read while the program waits for the server takes its place after the keys typed
    // before it, as a keyboard scanner's would.
    WaitInputGuard::runInOrder(this, [this, normalized] { emit scanerEvent(normalized); });
}

void Scaner::listenTo(QObject *object)
{
    Q_UNUSED(object)
}

void Scaner::stopListen(QObject *object)
{
    Q_UNUSED(object)
}

bool Scaner::isActive() const
{
    return false;
}
