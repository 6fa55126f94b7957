#pragma once

// What quillbar asks of the TLS library that libcurl uses: only when that is
// OpenSSL; with another TLS library it does nothing.
namespace quillbar::platform::linux_desktop {

// quillbar shows no library's error text (a failed fetch is "data pull
// failed"), so OpenSSL is told, before libcurl sets it up, never to build
// its tables of error texts, which it would otherwise build as soon as it
// first keeps a thread's error state, and keep for the life of the process
// (docs/performance.md has their cost). Error codes, and every check, stay
// as they are.
void leaveOutTlsErrorTexts();

}  // namespace quillbar::platform::linux_desktop
