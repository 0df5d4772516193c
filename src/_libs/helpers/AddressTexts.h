#pragma once

#include <QString>

// Server addresses in logs and messages: a user name and password written into an address never
// reach a log or the operator's screen, however a URL reader splits the text.
namespace Vorel {
/**
 * The address for logs and messages: its user name and password shown as "***", however a URL reader splits
 * the text. They run from "://" (or a leading "//", or the start) to the last '@', wherever it stands: a
 * password may hold a bare '/', '?' or '#'. An '@' of the path hides the host before it too.
 */
QString displayAddress(const QString &address);
/** A text with the user name and password of every "<scheme>://" address in it (up to the next blank) masked. */
QString maskAddresses(const QString &text);
/**
 * A text about a request to address (the network library's error text among them) with the user name and
 * password of address masked where they stand in an address, after "//" and before '@', in every form a URL
 * reader writes them: as written, decoded (blanks and all) and encoded, as "***@"; then any other address as
 * maskAddresses does. The same characters elsewhere in the text stay.
 */
QString maskCredentialsOf(const QString &text, const QString &address);
/**
 * The address without the part displayAddress hides and the '@' after it ("http://127.0.0.1:3471/upd/" for
 * "http://upd:pw@127.0.0.1:3471/upd/"): it names the server, and may name it where others read it.
 */
QString addressWithoutCredentials(const QString &address);
/**
 * The address with the user name written in it but without the password and the ':' before it
 * ("http://upd@127.0.0.1:3471/upd/" for "http://upd:pw@127.0.0.1:3471/upd/"); the user name is what
 * displayAddress hides up to its first ':'.
 */
QString addressWithoutPassword(const QString &address);
/** The part of the address that displayAddress hides, as written; empty when there is none. */
QString addressCredentials(const QString &address);
/**
 * False when a URL reader (QUrl) takes another user name, password, host or port from the address than the
 * ones written in it: the user name and password as displayAddress hides them, the text after them (after
 * "://" or a leading "//" when there are none) up to the next ':', '/', '?' or '#', and the port after that
 * ':'. False too for credentials written without "//" before them, which a URL reader takes for a path. True
 * when no host is written.
 */
bool isReadAsWritten(const QString &address);
/**
 * Why an address isReadAsWritten refuses is refused, for the operator, where it goes wrong: an '@' after a '/',
 * '?' or '#', which may stand in the path or end a password; credentials with no "<scheme>://" or leading "//"
 * before them; else a host, port, user name or password read otherwise than written.
 */
QString misreadAddressReason(const QString &address);
}
