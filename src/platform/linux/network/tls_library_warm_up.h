#pragma once

namespace quillbar::platform::linux_desktop {

// OpenSSL 3 fetches and builds its tables of algorithms (ciphers, digests,
// key exchanges, signatures) and seeds its random generator the first time
// a TLS context is made: a couple of milliseconds that would otherwise fall
// between a new process's first TCP connect and its TLS ClientHello. This
// makes and drops one client context, so that the first request's own is
// quick; OpenSSL keeps the tables for the life of the process either way.
// Does nothing when libcurl's TLS is not OpenSSL's.
void warmUpTlsLibrary();

}  // namespace quillbar::platform::linux_desktop
