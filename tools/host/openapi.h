// The OpenAPI 3.0 description of `ecf serve`, served at GET /openapi.json.
//
// Made from the service's routes and from the documented table of operations
// (calls/operation_docs.h): every operation has its own step schema
// ("Step_NAME": "call" fixed to its name, "args" exactly as many values as
// the operation takes, each position described), so that a client generated
// from the description and `ecf help` say the same things.
#pragma once

#include <string>

#include "calls/json_codec.h"

namespace ecf {

// The port the description names when none is given (the service's default).
inline constexpr int kOpenApiDefaultPort = 8019;

// The whole description, as UTF-8 JSON. `port` is the one the service
// listens on (the server URL's default); the version is the driver's.
Json OpenApiDocument(int port = kOpenApiDefaultPort);

// The name of an operation's step schema under components/schemas.
std::string StepSchemaName(const std::string& operation);

}  // namespace ecf
