#pragma once

#include <QString>

// Server addresses in logs and messages: a user name and password written into an address never
// reach a log or the operator's screen, however a URL reader splits the text.
namespace Vorel {
/**
 * The address for logs and messages: everything between "://" (or a leading "//") and the last '@'
 * shown as "***" whenever the address holds an '@', however a URL reader splits the text.
 */
QString displayAddress(const QString &address);
/** A text with every "<scheme>://" address in it (up to the next blank) masked up to its last '@'. */
QString maskAddresses(const QString &text);
/** The part of the address that displayAddress hides, as written; empty when there is none. */
QString addressCredentials(const QString &address);
/**
 * False when a URL reader (QUrl) takes another host from the address than the one written in it: the
 * text after the last '@' (after "://" or a leading "//" when there is none) up to the next ':' or '/'.
 * True when no host is written.
 */
bool isHostReadAsWritten(const QString &address);
}
