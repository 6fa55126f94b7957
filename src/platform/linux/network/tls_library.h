#pragma once

// What quillbar asks of the TLS library that libcurl uses. Both steps act
// only when that is OpenSSL; with another TLS library they do nothing.
namespace quillbar::platform::linux_desktop {

// quillbar shows no library's error text (a failed fetch is "data pull
// failed"), so OpenSSL is told, before libcurl sets it up, never to build
// its tables of error texts: tens of KiB, kept for the life of the process,
// that OpenSSL would otherwise build as soon as it first keeps a thread's
// error state. Error codes, and every check, stay as they are.
void leaveOutTlsErrorTexts();

// OpenSSL 3 fetches and builds its tables of algorithms (ciphers, digests,
// key exchanges, signatures) and seeds its random generator the first time
// a TLS context is made: a couple of milliseconds that would otherwise fall
// between a new process's first TCP connect and its TLS ClientHello. This
// makes and drops one client context, so that the first request's own is
// quick; OpenSSL keeps the tables for the life of the process either way.
void warmUpTlsLibrary();

}  // namespace quillbar::platform::linux_desktop
