// The deployment's addresses: the WAP proxy, the two distribution servers, the default page
// server and the two built-in page servers. They are built in with loopback defaults and can be
// overridden by a "deployment.ini" beside the program:
//
//   [deployment]
//   wap_proxy = 127.0.0.1:80
//   distributor1 = 127.0.0.1:8080/DB
//   distributor2 = 127.0.0.1:80/DB
//   page_server = 127.0.0.1:8080
//   server1 = 127.0.0.1:8080
//   server2 = 127.0.0.1:8090
//
// Every key is optional; a value that is not in its form (host:port, and host:port/DB for the
// distribution servers) is ignored and the built-in value stays.
#pragma once

#include "core/utf8_string.h"

// The two built-in page servers that fill "_Svr1" and "_Svr2" when they are empty.
extern CUtf8String g_builtinServer1;
extern CUtf8String g_builtinServer2;

// Applies the [deployment] section of an ini text; returns the number of values taken.
int ApplyDeploymentText(const CUtf8String& text);

// TRUE when the text is host:port, followed by requiredPath when one is given ("/DB" for a
// distribution server): a host of letters, digits, '.' and '-' (at most 255), a port of 1 to
// 65535 in at most five digits. This is the one form of every server name the program takes,
// from the deployment, the distribution server's answer, a page or the user; nothing else can
// reach the request's host, its "X-Online-Host" or its path.
BOOL IsAddressForm(const CUtf8String& text, const char* requiredPath);
