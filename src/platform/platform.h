#pragma once

#include "platform/application.h"
#include "platform/http_client.h"
#include "platform/network_reachability.h"
#include "platform/standard_output.h"
#include "platform/status_bar.h"
#include "platform/text_formatting.h"
#include "platform/timers.h"

namespace quillbar::platform {

// The services the logic calls; each lives for the whole run.
struct Platform {
  StatusBar& statusBar;
  Timers& timers;
  Application& application;
  NetworkReachability& networkReachability;
  HttpClient& httpClient;
  StandardOutput& standardOutput;
  TextFormatting& textFormatting;
};

}  // namespace quillbar::platform
