/*
 * Joins scheme, host and path; the host constant must carry neither scheme nor slash.
 */
#include "ticker/endpoint.h"

#include "ticker/build_config.h"

namespace quillbar {

std::string tickerEndpointUrl() { return "https://" + std::string(build_config::kApiHost) + "/v1/ticker/quillar/"; }

}  // namespace quillbar
