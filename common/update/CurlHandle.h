#pragma once

#include "common/zvCommonExport.h"

#include <curl/curl.h>

namespace zv {

// A libcurl handle set up as every transfer of the workstation is: only the given protocols,
// for redirects too; no signals (transfers may run on worker threads); a connect time-out, and
// a stall time-out so that a server that stops sending ends the transfer. Null when libcurl
// cannot make one; the caller frees it with curl_easy_cleanup.
ZV_COMMON_EXPORT CURL *NewCurlHandle(const char *protocols, long connectTimeoutMs, long stallSeconds);

} // namespace zv
