// The connection of a request's exchange. Every blocking step has a time-out
// (ERROR_INTERNET_TIMEOUT) and ends at once when the handle or one of its parents is closed
// (ERROR_INTERNET_OPERATION_CANCELLED). Each step sets the last error when it fails.
#pragma once

#include <string>

#include "platform/net/handles.h"

namespace quilla::net::detail {

long long NowMs();
// The deadline of a wait for data that starts now.
long long ReceiveDeadline();

// Closes the request's connection and forgets its answer.
void ResetExchange(Handle& r);
// A plain request to a numeric IPv4 address is dialled here; a secure request or a server named
// by its host name goes through libcurl (resolving, connecting, the TLS handshake with
// verification).
bool Connect(Handle& r);
bool SendAll(Handle& r, const std::string& data);
// Receives what is there into the answer, waiting until the deadline when nothing is; notes the
// end of the stream in the answer.
bool ReceiveSome(Handle& r, long long deadline);
// Reads the answer's header phase, all of it within one receive time-out.
bool ReceiveHeaders(Handle& r);

}  // namespace quilla::net::detail
