#pragma once

#include <QObject>

/**
 * Ends at once the waits of the exchanges it is given to (ServerExchange::Limits::stop), as their limits end a
 * wait: for a program that stops and waits for no answer. Exchanges begun afterwards wait as usual.
 */
class ExchangeStop : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void stopWaits() { emit sgnStopWaits(); }

signals:
    void sgnStopWaits();
};
